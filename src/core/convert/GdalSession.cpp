/*
 * Wraps GDAL's global state in objects: a session silences error printing and restores the former
 * handler at its end, and a memory file gives drivers a path whose content can be fetched as
 * bytes.
 */
#include "convert/GdalSession.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <QAtomicInteger>

#include <mutex>

GdalSession::GdalSession()
{
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Clears an older message, so lastError cannot report a failure from before this session.
    CPLErrorReset();
}

GdalSession::~GdalSession() { CPLPopErrorHandler(); }

QString GdalSession::lastError() { return QString::fromUtf8(CPLGetLastErrorMsg()).trimmed(); }

MemoryFile::MemoryFile(const QString& suffix, const QByteArray& bytes)
{
    static QAtomicInteger<int> count;
    path_
        = (QStringLiteral("/vsimem/kzpano-convert-") + QString::number(count.fetchAndAddRelaxed(1)) + suffix).toUtf8();
    // Without bytes only the name is reserved; a driver can then create the file itself.
    if (bytes.isEmpty())
        return;
    if (VSILFILE* file = VSIFOpenL(path_.constData(), "wb")) {
        VSIFWriteL(bytes.constData(), 1, size_t(bytes.size()), file);
        VSIFCloseL(file);
    }
}

MemoryFile::~MemoryFile() { VSIUnlink(path_.constData()); }

QByteArray MemoryFile::bytes() const
{
    // FALSE leaves the buffer with GDAL, so the bytes are copied out before the file is removed.
    vsi_l_offset length = 0;
    GByte* data = VSIGetMemFileBuffer(path_.constData(), &length, FALSE);
    return data ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)) : QByteArray();
}
