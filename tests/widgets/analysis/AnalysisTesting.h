#pragma once
// The analysis windows as a user meets them: over a drawn sample, each
// window worked in while it is up beside the main one, its list read back as texts.

#include "app/MainWindowTesting.h"

#include "analysis/AnalysisList.h"

#include <QFile>
#include <QHeaderView>

#include <functional>

class AnalysisTest : public MainWindowTest {
protected:
    /// Copies the shipped sample into the test's folder, opens it through the dialog and draws.
    void drawSample(const QString& sample)
    {
        ASSERT_TRUE(QFile::copy(samplePath(sample), files.path(sample)));
        open(sample);
        ASSERT_TRUE(focusBackIn("Text1"));
        trigger("MNUDE");
    }
    static QString samplePath(const QString& sample) { return QStringLiteral(KZPANO_SAMPLES_DIR "/") + sample; }

    /// Runs the menu item and, once its window is up, lets `user` work in it;
    /// closes the window afterwards when it is still open. False when no such window came.
    template <typename Window> bool inWindow(const char* item, const std::function<void(Window*)>& user)
    {
        Window* shown = shownAfter<Window>(item);
        if (!shown)
            return false;
        user(shown);
        if (shown->isVisible())
            shown->close();
        return true;
    }

    /// Runs the menu item and gives its window once it is up, left open; none when none came.
    template <typename Window> Window* shownAfter(const char* item)
    {
        trigger(item);
        auto* shown = window->findChild<Window*>();
        if (!shown || !shown->isVisible() || !QTest::qWaitForWindowExposed(shown))
            return nullptr;
        return shown;
    }

    /// The cells of every row of a list, in the order shown.
    static QList<QStringList> RowsOf(const AnalysisList* list)
    {
        QList<QStringList> rows;
        for (int r = 0; r < list->shownRows(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->model()->columnCount(); ++c)
                cells << list->textAt(r, c);
            rows << cells;
        }
        return rows;
    }

    /// The cells of one column, in the order shown.
    static QStringList ColumnOf(const AnalysisList* list, int column)
    {
        QStringList cells;
        for (const QStringList& row : RowsOf(list))
            cells << row[column];
        return cells;
    }

    /// Clicks the header of a list's column, as a user sorts by it.
    static void ClickHeader(AnalysisList* list, int column)
    {
        QHeaderView* header = list->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};
