#pragma once
// The analysis windows as a user meets them: over a drawn sample, each
// window worked in while it is up, its list read back as texts.

#include "app/MainWindowTesting.h"

#include "ui/ListTable.h"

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
        bool came = false;
        WhenModalShows([&](QWidget* modal) {
            auto* shown = qobject_cast<Window*>(modal);
            if (shown) {
                came = true;
                user(shown);
            }
            if (modal->isVisible())
                modal->close();
        });
        trigger(item);
        if (!came)
            CancelPendingAnswers();  // the answer must not take a later window
        return came;
    }

    /// The cells of every row of a list, in the order shown.
    static QList<QStringList> RowsOf(const ListTable* list)
    {
        QList<QStringList> rows;
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << (list->item(r, c) ? list->item(r, c)->text() : QString());
            rows << cells;
        }
        return rows;
    }

    /// The cells of one column, in the order shown.
    static QStringList ColumnOf(const ListTable* list, int column)
    {
        QStringList cells;
        for (const QStringList& row : RowsOf(list))
            cells << row[column];
        return cells;
    }

    /// Clicks the header of a list's column, as a user sorts by it.
    static void ClickHeader(ListTable* list, int column)
    {
        QHeaderView* header = list->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};
