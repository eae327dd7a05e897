#pragma once
// The program's own message texts, shared by the windows and kzpano-table.

#include <QString>

namespace Messages {

inline QString noDataFile() { return QStringLiteral("データファイルが開かれていません"); }
/// A data file is chosen, but the analyses have no draw to read.
inline QString notDrawnYet() { return QStringLiteral("描画がまだ実行されていません"); }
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
    return QStringLiteral("kzpano が書き出した風景のディレクトリではないため、置き換えませんでした: ") + folder;
}

/// Why a photo and the draw cannot be laid over each other.
inline QString fieldModuleNotLoaded(const QString& tried)
{
    return QStringLiteral("GDAL・Exiv2 を使う部品を読み込めませんでした: ") + tried;
}
inline QString photoNotRead(const QString& path) { return QStringLiteral("写真を読めませんでした: ") + path; }
inline QString matchNotDrawn(int number)
{
    return QStringLiteral("点 %1 は描画されていないため、写真の点に選べません").arg(number);
}
inline QString matchOutsidePhoto(int number) { return QStringLiteral("点 %1 の位置が写真の外です").arg(number); }
inline QString matchesAtSamePixel(int number, int other)
{
    return QStringLiteral("点 %1 と点 %2 が写真の同じ位置に指定されています").arg(number).arg(other);
}
inline QString matchesInSameDirection(int number, int other)
{
    return QStringLiteral("点 %1 と点 %2 は同じ方向に見えるため、二点として使えません").arg(number).arg(other);
}
inline QString noMatchGiven() { return QStringLiteral("写真の点が指定されていません"); }
inline QString focalLengthUnknown()
{
    return QStringLiteral("写真に焦点距離の情報がないため、一点では重ねられません。二点目を指定して下さい");
}
inline QString cameraAmbiguous()
{
    return QStringLiteral("二点に合う焦点距離が二通りあり、写真にも焦点距離の情報がありません。三点目を指定して下さい");
}
inline QString cameraNotFound()
{
    return QStringLiteral("指定された位置に点が来るカメラの向きがありません。点と位置の組を確かめて下さい");
}
inline QString distortionNeedsMoreMatches()
{
    return QStringLiteral("レンズの歪みを求めるには四点以上を指定して下さい");
}
inline QString focalLengthNotPositive()
{
    return QStringLiteral("焦点距離が 0 以下になるため重ねられません。点と位置の組を確かめて下さい");
}
inline QString fieldOfViewTooWide()
{
    return QStringLiteral("画角が 170° を超えるため重ねられません。点と位置の組を確かめて下さい");
}
inline QString photoWithoutPosition() { return QStringLiteral("写真に撮影位置の情報がありません"); }
inline QString photoPositionAway(double distance_km)
{
    return QStringLiteral("写真の撮影位置が眺望位置から %1 km 離れています").arg(distance_km, 0, 'f', 1);
}

inline QString imageNotSaved() { return QStringLiteral("画像を保存出来ませんでした"); }
inline QString unexpectedError() { return QStringLiteral("予期しないエラーです。プログラムを終了します"); }
inline QString tryAgain() { return QStringLiteral("もう一度やり直して下さい"); }

inline QString refusedInputTitle() { return QStringLiteral("エラーメッセージ"); }
inline QString failedOperationTitle() { return QStringLiteral("エラー"); }

}  // namespace Messages
