/*
 * Divides a face picture into four covers by calling a module that is loaded at run time. The
 * first call of segment opens it, by way of modulePath and openModule, and the outcome, good or
 * bad, stays in one static Module for the rest of the process. Each call then lays its input out
 * as plain arrays, and copies the bytes that come back into QImages.
 */
#include "Segmenter.h"

#include "SegmenterModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>
#include <type_traits>

namespace {

// The pointer types are taken from the declarations in the module's header, so a changed signature
// there changes them too. decltype does not evaluate its operand, so the program needs no link to
// the functions.
struct ModuleFunctions
{
    decltype(&lumisage_segmenter_version) version = nullptr;
    decltype(&lumisage_segmenter_segment) segment = nullptr;
};

struct Module
{
    std::once_flag opened;
    ModuleFunctions functions;
    QString error; // why the module is not there; empty once opened
    bool ready = false;
};

Module& module()
{
    static Module instance;
    return instance;
}

// The context name is part of the key under which translations are found, so changing it would
// lose them.
QString tr(const char* text)
{
    return QCoreApplication::translate("Segmenter", text);
}

// Opens the module and looks up its functions; it stays loaded for the rest of the run, as
// OpenCV's static objects are not made to be unloaded.
void openModule(Module& m)
{
    const QString path = Segmenter::modulePath();
    // RTLD_NOW makes unresolved symbols fail here, where they can be reported, rather than at a
    // later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        m.error = tr("The segmenter module %1 cannot be loaded: %2")
                      .arg(path, QString::fromLocal8Bit(dlerror()));
        return;
    }
    const auto lookUp = [handle](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        return function != nullptr;
    };
    // The order matters: the version is called only once found, and segment is looked up only when
    // the version agrees. On failure the pointers are cleared, as they would point into an
    // unloaded module.
    if (!lookUp(m.functions.version, "lumisage_segmenter_version") ||
        m.functions.version() != LUMISAGE_SEGMENTER_VERSION ||
        !lookUp(m.functions.segment, "lumisage_segmenter_segment")) {
        dlclose(handle);
        m.functions = {};
        m.error = tr("The segmenter module %1 does not belong to this Lumisage.").arg(path);
        return;
    }
    m.ready = true;
}

} // namespace

namespace Segmenter {

QString modulePath()
{
    const QString overridden = qEnvironmentVariable("LUMISAGE_SEGMENTER_MODULE");
    if (!overridden.isEmpty())
        return overridden;
    char program[PATH_MAX];
    // readlink adds no terminating zero, so the length is passed on with the buffer.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    const QString folder =
        length > 0 ? QFileInfo(QFile::decodeName(QByteArray(program, length))).absolutePath()
                   : QString();
    const QString beside = folder + QLatin1Char('/') + QLatin1String(kModuleName);
#ifdef LUMISAGE_SEGMENTER_BUILT
    // Tests, tools and benchmarks run from the build folder: they take the module the build
    // made, which lies beside the staged program.
    if (!FaceLandmarks::isProgramModuleOnly() && !QFileInfo::exists(beside) &&
        QFileInfo::exists(QStringLiteral(LUMISAGE_SEGMENTER_BUILT)))
        return QStringLiteral(LUMISAGE_SEGMENTER_BUILT);
#endif
    return beside;
}

bool loaded()
{
    return module().ready;
}

std::optional<FaceSegments> segment(const QImage& input, const FacePoints& points,
                                    const QImage& outside, QString* error, HairUse use)
{
    Module& m = module();
    // Concurrent first calls wait here until one has opened the module. A failed opening returns
    // normally and so counts as done: later calls report the stored error without trying again.
    std::call_once(m.opened, [&m] { openModule(m); });
    if (!m.ready) {
        if (error)
            *error = m.error;
        return std::nullopt;
    }
    const QImage picture = input.format() == QImage::Format_RGB32
                               ? input
                               : input.convertToFormat(QImage::Format_RGB32);
    const QSize size = picture.size();
    FaceSegments segments;
    // This order must match the four blocks handed over in out, as the last loop pairs them by
    // index. At 228 x 314 a block has 71592 bytes, so the second starts at byte 71592.
    QImage* planes[] = {&segments.Hair, &segments.Skin, &segments.Body, &segments.Background};
    // The module writes packed rows: the planes are made with no padding, their width a
    // multiple of four bytes or not.
    std::vector<unsigned char> bytes(size_t(size.width()) * size_t(size.height()) * 4);
    const size_t plane = size_t(size.width()) * size_t(size.height());
    LumisageSegments out{bytes.data(), bytes.data() + plane, bytes.data() + 2 * plane,
                         bytes.data() + 3 * plane};
    QImage away;
    if (!outside.isNull())
        away = outside.convertToFormat(QImage::Format_Grayscale8);
    // Stays empty when outside is null or of another size; the module then gets a null pointer
    // instead of a mask.
    std::vector<unsigned char> awayBytes;
    if (!away.isNull() && away.size() == size) {
        awayBytes.resize(plane);
        for (int y = 0; y < size.height(); ++y)
            std::copy(away.constScanLine(y), away.constScanLine(y) + size.width(),
                      awayBytes.begin() + qsizetype(y) * size.width());
    }
    // x and y alternate: point 30 goes to values 60 and 61.
    double values[136];
    for (int i = 0; i < 68; ++i) {
        values[2 * i] = points[size_t(i)].x();
        values[2 * i + 1] = points[size_t(i)].y();
    }
    const LumisageColourPicture source{picture.constBits(), size.width(), size.height(),
                                       picture.bytesPerLine()};
    const int flags = use == HairUse::CutOut ? LUMISAGE_SEGMENT_HAIR_STRICT : 0;
    if (m.functions.segment(&source, values, awayBytes.empty() ? nullptr : awayBytes.data(), flags,
                            &out) != 0) {
        if (error)
            *error = tr("The photograph could not be divided into hair, skin and background.");
        return std::nullopt;
    }
    // QImage pads rows to four bytes, so rows are copied singly: a width of 230 takes 232 bytes in
    // the image but 230 in the block.
    for (int k = 0; k < 4; ++k) {
        QImage image(size, QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y)
            std::copy(bytes.data() + k * plane + size_t(y) * size.width(),
                      bytes.data() + k * plane + size_t(y + 1) * size.width(), image.scanLine(y));
        *planes[k] = image;
    }
    return segments;
}

} // namespace Segmenter
