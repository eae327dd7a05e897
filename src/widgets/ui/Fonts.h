#pragma once
// The Japanese font the windows ask for, and what stands in for it.

#include <QFont>

class QApplication;

/// The window font family: "ＭＳ ゴシック".
QString GothicFamily();

/// "ＭＳ ゴシック" at a point size, substituted by an installed Japanese font when absent:
/// after SetUpJapanese, that font named directly.
QFont GothicFont(double pointSize);

/// Registers the font substitutions, resolves "ＭＳ ゴシック" once, and loads Qt's Japanese
/// texts for its own dialogs.
void SetUpJapanese(QApplication& application);
