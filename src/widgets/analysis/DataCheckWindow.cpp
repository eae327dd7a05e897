/*
 * Lists the findings of a data check in a sortable table and, for the finding the user activates,
 * shows its source line with one character marked. showResult keeps a copy of the findings and
 * gives each list row its index in that copy as key. A double-click or Enter sends that key to
 * showFinding, which looks the finding up in the copy whatever the sort order. The copy and the
 * rows must therefore be replaced together. The constructor only lays out and connects the
 * widgets, so nothing is listed until the first showResult.
 */
#include "analysis/DataCheckWindow.h"

#include "analysis/AnalysisList.h"

#include "draw/Draw.h"
#include "text/OutputText.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

// Below the main window, as the other analyses.
constexpr OuterRect_twips outerRect{1200, 7860, 10620, 7440};
constexpr double windowFont_pt = 9.75;

// Sorting by line sorts by column within it: no line holds this many characters.
constexpr double columnsPerLine = 1e7;

}  // namespace

DataCheckWindow::DataCheckWindow(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("データの点検"));
    SetFixedDialogFlags(this);
    setWindowFlag(Qt::Tool);  // the main window's own: above it, and gone with it
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());

    lblFile = Named(AddLabel(this, QString(), 240, 255, 10140, 300), "lblFile");
    lblSummary = Named(AddLabel(this, QString(), 240, 600, 10140, 300, captionBlue()), "lblSummary");
    lstFindings = Named(new AnalysisList(this,
                                         {
                                             {QStringLiteral("行"), 720, Qt::AlignRight},
                                             {QStringLiteral("桁"), 600, Qt::AlignRight},
                                             {QStringLiteral("重大度"), 900, Qt::AlignLeft},
                                             {QStringLiteral("コード"), 900, Qt::AlignLeft},
                                             {QStringLiteral("内容"), 6600, Qt::AlignLeft, true},
                                         }),
                        "lstFindings");
    lstFindings->setGeometry(TwipRect(240, 990, 10140, 3810));

    Named(AddLabel(this, QStringLiteral("行の内容（指摘をダブルクリックすると、その行と桁を示します）"), 240, 4935,
                   10140, 300, captionBlue()),
          "Label1");
    txtLine = Named(new QTextEdit(this), "txtLine");
    txtLine->setGeometry(TwipRect(240, 5280, 10140, 1080));
    txtLine->setReadOnly(true);
    txtLine->setLineWrapMode(QTextEdit::WidgetWidth);
    cmdClose = Named(AddButton(this, QStringLiteral("閉じる(&C)"), 8880, 6540, 1500, 420), "cmdClose");
    // Push buttons in a QDialog are auto-default, so Enter could close the window; on the list,
    // Enter is meant to activate the chosen row.
    cmdClose->setAutoDefault(false);
    PlaceWindow(this, outerRect, Border::Fixed);

    setTabOrder(lstFindings, txtLine);
    setTabOrder(txtLine, cmdClose);
    // The signal carries the row's key, not its position on screen, so sorting does not change
    // which finding is shown.
    connect(lstFindings, &AnalysisList::rowActivated, this, &DataCheckWindow::showFinding);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    lstFindings->setFocus(Qt::OtherFocusReason);
}

void DataCheckWindow::showResult(const QString& path, const LintResult& result)
{
    // A copy, because showFinding reads it long after the caller's result may be gone.
    findings_ = result.findings;
    lblFile->setText(QStringLiteral("データファイル：") + QDir::cleanPath(path));
    const auto count = [&result](LintSeverity severity) { return result.countBySeverity[size_t(severity)]; };
    // Findings listed plus those only counted: 10000 listed and 250 left out give a total of
    // 10250.
    const qsizetype total = qsizetype(findings_.size()) + result.findingsLeftOut;
    QString summary = total == 0 ? QStringLiteral("指摘はありません")
                                 : QStringLiteral("%1 件（%2 %3、%4 %5、%6 %7）")
                                       .arg(QString::number(total), SeverityWord(LintSeverity::Error),
                                            QString::number(count(LintSeverity::Error)),
                                            SeverityWord(LintSeverity::Warning),
                                            QString::number(count(LintSeverity::Warning)),
                                            SeverityWord(LintSeverity::Note),
                                            QString::number(count(LintSeverity::Note)));
    if (result.findingsLeftOut > 0)
        summary += QStringLiteral("　最初の %1 件を示します（ほか %2 件）")
                       .arg(QString::number(findings_.size()), QString::number(result.findingsLeftOut));
    if (const std::optional<DrawStatusMessage> message = MessageOf(result.drawStatus))
        summary += QStringLiteral("　眺望位置から見た点検はしていません：") + message->text;
    lblSummary->setText(summary);

    std::vector<ListRow> rows;
    rows.reserve(findings_.size());
    for (int i = 0; i < int(findings_.size()); ++i) {
        const LintFinding& f = findings_[size_t(i)];
        // A control in a quoted name would show as nothing at all.
        const QString message = DataFileText(f.message);
        rows.push_back({i,
                        {
                            {QString::number(f.line), double(f.line) + double(f.column) / columnsPerLine, {}},
                            {QString::number(f.column), double(f.column), {}},
                            {SeverityWord(f.severity), double(f.severity), {}},
                            {f.code, std::nullopt, {}},
                            {message, std::nullopt, {}},
                        },
                        f.severity == LintSeverity::Error});
    }
    lstFindings->setRows(std::move(rows));
    // The line shown belonged to the earlier findings, so it goes with them.
    txtLine->clear();
}

void DataCheckWindow::showFinding(int index)
{
    // The index must lie within the findings now held; any other is ignored and leaves the text as
    // it was.
    if (index < 0 || index >= int(findings_.size()))
        return;
    const LintFinding& f = findings_[size_t(index)];
    txtLine->clear();
    QTextCursor cursor(txtLine->document());
    cursor.insertText(QStringLiteral("%1 行目 %2 桁　%3 [%4]\n%5\n")
                          .arg(QString::number(f.line), QString::number(f.column), SeverityWord(f.severity), f.code,
                               DataFileText(f.message)));
    // An empty line, or one too long to keep.
    if (f.lineText.isEmpty()) {
        cursor.insertText(QStringLiteral("（この行には示せる文字がありません）"));
        return;
    }
    // The column counts characters from 1; one past the end marks where something is missing.
    const qsizetype at = std::clamp<qsizetype>(f.column - 1, 0, f.lineText.size());
    // For the line "abc", column 2 gives at = 1: "a" plain, "b" marked, "c" plain. Column 4 gives
    // at = 3, the line's length: all of "abc" stays plain and a marked space follows, since there
    // is no character to mark. A column beyond that is clamped to the same place.
    cursor.insertText(f.lineText.left(at));
    QTextCharFormat mark;
    mark.setBackground(inkRed());
    mark.setForeground(edgeWhite());
    // Taken before the marked character goes in. Text inserted without a format takes on that of
    // the text before the cursor, so the rest of the line would be marked too.
    const QTextCharFormat plain = cursor.charFormat();
    cursor.insertText(at < f.lineText.size() ? f.lineText.mid(at, 1) : QStringLiteral(" "), mark);
    cursor.insertText(f.lineText.mid(at + 1), plain);
    // Scrolls back to the heading, as the inserted text may have carried the view's own cursor to
    // the end.
    txtLine->moveCursor(QTextCursor::Start);
}
