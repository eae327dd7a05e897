#pragma once
// The one rule per kind of output for texts the user supplied (point names,
// file names, echoed arguments), so that no such text can forge a line, a
// record or a terminal sequence.

#include <QString>
#include <QStringView>

enum class OutputKind {
    /// Standard error and the data check's text form: C0 controls and DEL as
    /// \xNN, the C1 controls as \uNNNN and the backslash as \\, so that the
    /// text reads back unambiguously.
    Terminal,
    /// CSV, the gazetteer, the landscape description and SVG: each C0
    /// control (tab, LF and CR too) and DEL as U+FFFD, never dropped.
    DataFile,
    /// JSON: as it is, QJsonDocument escapes what JSON must.
    Json,
};

/// `text` as it may be written to an output of `kind`.
QString OutputText(QStringView text, OutputKind kind);

/// Whether `text` is written to an output of `kind` as it is: most texts are.
bool ShownAsItIs(QStringView text, OutputKind kind);

/// Appends `text` to `out` as it may be written to an output of `kind`.
void AppendOutputText(QString& out, QStringView text, OutputKind kind);

inline QString TerminalText(QStringView text) { return OutputText(text, OutputKind::Terminal); }
inline QString DataFileText(QStringView text) { return OutputText(text, OutputKind::DataFile); }
