#pragma once
// The program's message boxes, with Japanese buttons.

#include <QString>

class QWidget;

/// Refused input: title "エラーメッセージ", exclamation icon, OK.
void ShowRefusal(QWidget* parent, const QString& text);

/// A failed file operation: title "エラー", exclamation icon, OK.
void ShowFailure(QWidget* parent, const QString& text);

/// A message of its own with an OK button and no icon, under `title`.
void ShowPlain(QWidget* parent, const QString& title, const QString& text);

enum class ReplaceAnswer { Yes, No, Cancel };

/// Yes/No/Cancel with the exclamation icon; Cancel is the default and Esc answers it.
ReplaceAnswer AskYesNoCancel(QWidget* parent, const QString& title, const QString& text);

/// Retry/Cancel without icon; true for Retry.
bool AskRetry(QWidget* parent, const QString& title, const QString& text);
