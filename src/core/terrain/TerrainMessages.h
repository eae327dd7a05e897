/*
 * Builds the Japanese texts that terrain failures show to the user, with the path, order or
 * heights concerned put in. Each function only formats its arguments and keeps no state.
 */
#pragma once
// The terrain's message texts, shared by the commands and the windows.

#include <QString>

namespace TerrainMessages {

inline QString cannotOpen(const QString& path)
{
    return QStringLiteral("地形モデル「%1」を開けませんでした").arg(path);
}
inline QString noCrs(const QString& path)
{
    return QStringLiteral("地形モデル「%1」に座標参照系がないため、位置を求められません").arg(path);
}
inline QString noTransform(const QString& path)
{
    return QStringLiteral("地形モデル「%1」の座標参照系を緯度経度に変換できません").arg(path);
}
inline QString notDem(const QString& path)
{
    return QStringLiteral("「%1」は基盤地図情報の数値標高モデルではありません").arg(path);
}
inline QString demCutShort(const QString& path)
{
    return QStringLiteral("数値標高モデル「%1」が途中で終わっています").arg(path);
}
inline QString demUnsupportedOrder(const QString& path, const QString& order)
{
    // Both texts go in with one call, so a "%2" inside the path is not mistaken for the place of
    // the order.
    return QStringLiteral("数値標高モデル「%1」の並び順「%2」には対応していません").arg(path, order);
}
inline QString noDemInZip(const QString& path)
{
    return QStringLiteral("「%1」の中に数値標高モデルがありません").arg(path);
}
inline QString noModelInFolder(const QString& path)
{
    return QStringLiteral("ディレクトリ「%1」に地形モデルがありません").arg(path);
}
inline QString notReadable(const QString& path)
{
    return QStringLiteral("地形モデル「%1」を読めませんでした").arg(path);
}
inline QString viewpointOutside() { return QStringLiteral("眺望位置が地形モデルの範囲外です"); }
inline QString viewpointBelowGround(double below_m, double ground_m)
{
    // The sentence names the ground first, but %1 is the depth below it: 12.34 and 100 read as
    // ground 100.0 m and 12.3 m lower.
    return QStringLiteral("眺望位置が地形モデルの地表（%2 m）より %1 m 低くなっています")
        .arg(below_m, 0, 'f', 1)
        .arg(ground_m, 0, 'f', 1);
}
inline QString cancelled() { return QStringLiteral("地形の計算が取り消されました"); }
inline QString datumShiftFailed() { return QStringLiteral("旧日本測地系から世界測地系への変換ができませんでした"); }

}  // namespace TerrainMessages
