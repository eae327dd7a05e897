#pragma once
// The program's own message texts, shared by the windows and kzpano-table.

#include <QString>

namespace Messages {

inline QString noDataFile() { return QStringLiteral("データファイルが開かれていません"); }
inline QString missingInput() { return QStringLiteral("未入力の項目があります"); }
inline QString dataFileNotOpened() { return QStringLiteral("データファイルを開けませんでした"); }
/// A refraction divisor of 0 leaves the drop d²/R undefined.
inline QString zeroRefractionDivisor()
{
    return QStringLiteral("気差係数が 0 のため計算できません。0 以外の値を設定して下さい");
}

/// An export refuses to replace a folder it did not write, whose files would be lost.
inline QString notOwnLandscapeFolder(const QString& folder)
{
    return QStringLiteral("kzpano が書き出した風景のフォルダではないため、置き換えませんでした: ") + folder;
}

inline QString imageNotSaved() { return QStringLiteral("画像を保存出来ませんでした"); }
inline QString unexpectedError() { return QStringLiteral("予期しないエラーです。プログラムを終了します"); }
inline QString tryAgain() { return QStringLiteral("もう一度やり直して下さい"); }

inline QString refusedInputTitle() { return QStringLiteral("エラーメッセージ"); }
inline QString failedOperationTitle() { return QStringLiteral("エラー"); }

}  // namespace Messages
