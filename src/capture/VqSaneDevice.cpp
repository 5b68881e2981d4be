/*
 * Wraps the SANE C library for Qt: TVqSane brackets sane_init and sane_exit and lists devices,
 * while TVqSaneDevice owns one opened handle, maps each TVqScanSetting to a SANE option by its
 * standard name, and runs single-page scans. Start fixes the frame layout and expected byte count
 * from sane_get_parameters, then read is driven either by a socket notifier on SANE's select
 * descriptor or by a zero-interval timer, appending to FData until end of file. finish turns the
 * collected bytes into a QImage through FrameImage, and every path that ends a running scan goes
 * through stop, which clears FScanning, the notifier and the timer.
 */
#include "VqSaneDevice.h"

#include <QRgba64>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

// Small enough that a blocking backend holds up the window only briefly per read.
constexpr int ReadStep = 32 * 1024;
// Offered where a device takes any resolution in a range.
constexpr int CommonResolutions[] = {75, 100, 150, 200, 300, 400, 600, 1200, 2400};

// The header stores the handle as void*; this casts it back for each SANE call.
SANE_Handle handle(void* AHandle) {
    return static_cast<SANE_Handle>(AHandle);
}

// Gives the standard SANE option name that optionIndex compares against; the empty string after
// the switch is reached only for a value outside the enum.
const char* optionName(TVqScanSetting ASetting) {
    switch (ASetting) {
    case TVqScanSetting::Resolution:
        return SANE_NAME_SCAN_RESOLUTION;
    case TVqScanSetting::Mode:
        return SANE_NAME_SCAN_MODE;
    case TVqScanSetting::Source:
        return SANE_NAME_SCAN_SOURCE;
    }
    return "";
}

// A resolution option's number as a whole number of dots per inch.
int wordValue(SANE_Value_Type AType, SANE_Word AWord) {
    // Fixed-point words are unfixed to a double and rounded to the nearest integer, so a fixed
    // 299.6 becomes 300; integer words pass through unchanged.
    return AType == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(AWord))) : int(AWord);
}

QString scanError(SANE_Status AStatus) {
    return QStringLiteral("The scan failed: %1").arg(QString::fromUtf8(sane_strstatus(AStatus)));
}

} // namespace

// The version output is not used. A failed init leaves FInitialised false, so Scanners returns
// empty and the destructor skips sane_exit.
TVqSane::TVqSane() {
    SANE_Int version = 0;
    FInitialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

TVqSane::~TVqSane() {
    if (FInitialised)
        sane_exit();
}

QList<TVqScannerInfo> TVqSane::Scanners() const {
    QList<TVqScannerInfo> scanners;
    const SANE_Device** devices = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. The returned array belongs to
    // SANE and ends with a null pointer, where the loop stops.
    if (!FInitialised || sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD)
        return scanners;
    for (; *devices; ++devices)
        scanners.append({QString::fromUtf8((*devices)->name), QString::fromUtf8((*devices)->vendor),
                         QString::fromUtf8((*devices)->model)});
    return scanners;
}

QImage FrameImage(const TVqFrameLayout& ALayout, const QByteArray& AData) {
    if (ALayout.BytesPerLine <= 0 || (ALayout.Color && ALayout.Depth == 1))
        return {};
    // Floor division keeps whole lines only: 10,000 bytes at 3,000 bytes a line give 3 lines, and
    // the last 1,000 bytes are ignored.
    const int lines = int(AData.size() / ALayout.BytesPerLine);
    const int samples = ALayout.Color ? 3 : 1;
    QImage::Format format = QImage::Format_Invalid;
    if (ALayout.Depth == 1)
        format = QImage::Format_Mono;
    else if (ALayout.Depth == 8)
        format = ALayout.Color ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    else if (ALayout.Depth == 16)
        format = ALayout.Color ? QImage::Format_RGBX64 : QImage::Format_Grayscale16;
    // The packed size of one line rounded up to whole bytes, e.g. 1,700 one-bit gray pixels give
    // (1700 + 7) / 8 = 213. It must fit in BytesPerLine; any padding beyond it in each SANE line
    // is skipped by the copy.
    const int rowBytes = (ALayout.PixelsPerLine * samples * ALayout.Depth + 7) / 8;
    if (format == QImage::Format_Invalid || rowBytes > ALayout.BytesPerLine)
        return {};
    QImage image(ALayout.PixelsPerLine, lines, format);
    if (image.isNull())
        return image;
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < lines; ++y) {
        const char* source = AData.constData() + qsizetype(y) * ALayout.BytesPerLine;
        // Mono, 8-bit and 16-bit gray rows match the QImage layout byte for byte; 16-bit colour
        // has three samples a pixel but RGBX64 stores four channels, so it is repacked.
        if (format != QImage::Format_RGBX64) {
            std::memcpy(image.scanLine(y), source, size_t(rowBytes));
            continue;
        }
        auto* target = reinterpret_cast<QRgba64*>(image.scanLine(y));
        const auto sample = [source](int AIndex) {
            // Read unaligned because a line's start need not be aligned for 16-bit access.
            return qFromUnaligned<quint16>(source + 2 * AIndex);
        };
        for (int x = 0; x < ALayout.PixelsPerLine; ++x)
            target[x] = qRgba64(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2), 0xffff);
    }
    return image;
}

// The object is created only after sane_open succeeds, so each TVqSaneDevice holds a live handle
// that its destructor closes.
std::unique_ptr<TVqSaneDevice> TVqSaneDevice::Open(const QString& AName) {
    SANE_Handle opened = nullptr;
    if (sane_open(AName.toUtf8().constData(), &opened) != SANE_STATUS_GOOD)
        return nullptr;
    return std::unique_ptr<TVqSaneDevice>(new TVqSaneDevice(opened));
}

TVqSaneDevice::TVqSaneDevice(void* AHandle) : FHandle(AHandle), FTimer(new QTimer(this)) {
    // A zero interval fires on each pass of the event loop; Start runs the timer only when no
    // select descriptor is used.
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, &TVqSaneDevice::read);
}

TVqSaneDevice::~TVqSaneDevice() {
    if (FScanning)
        stop();
    sane_close(handle(FHandle));
}

// Option 0 holds the option count, so the search starts at 1. Only the first option with the name
// is taken; when it is inactive or read-only the result is -1, which Choices, Value and SetValue
// treat as not offered.
int TVqSaneDevice::optionIndex(TVqScanSetting ASetting) const {
    SANE_Int count = 0;
    if (sane_control_option(handle(FHandle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
        SANE_STATUS_GOOD)
        return -1;
    for (int index = 1; index < count; ++index) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle(FHandle), index);
        if (option && option->name && std::strcmp(option->name, optionName(ASetting)) == 0)
            return SANE_OPTION_IS_ACTIVE(option->cap) && SANE_OPTION_IS_SETTABLE(option->cap)
                       ? index
                       : -1;
    }
    return -1;
}

QStringList TVqSaneDevice::Choices(TVqScanSetting ASetting) const {
    const int index = optionIndex(ASetting);
    if (index < 0)
        return {};
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle(FHandle), index);
    QStringList choices;
    // A string option offers only what a string-list constraint names; an unconstrained one gives
    // no choices.
    if (option->type == SANE_TYPE_STRING) {
        if (option->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const* item = option->constraint.string_list; *item; ++item)
                choices.append(QString::fromUtf8(*item));
        return choices;
    }
    if (option->type != SANE_TYPE_INT && option->type != SANE_TYPE_FIXED)
        return choices;
    QList<int> values;
    if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* words = option->constraint.word_list;
        // A SANE word list stores its length in element 0, followed by the values.
        for (int i = 1; i <= words[0]; ++i)
            values.append(wordValue(option->type, words[i]));
    } else if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
        const int low = wordValue(option->type, option->constraint.range->min);
        const int high = wordValue(option->type, option->constraint.range->max);
        // A range becomes the common resolutions inside it: 50 to 1200 gives 75 up to 1200, and
        // 2400 is left out.
        for (const int common : CommonResolutions)
            if (common >= low && common <= high)
                values.append(common);
        // The device's own setting stays choosable even where it is not a common one.
        const QString current = Value(ASetting);
        if (!current.isEmpty())
            values.append(current.toInt());
    }
    // Sorting and removing duplicates merges the current value with an equal common one, so 300
    // appears once.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (const int value : values)
        choices.append(QString::number(value));
    return choices;
}

QString TVqSaneDevice::Value(TVqScanSetting ASetting) const {
    const int index = optionIndex(ASetting);
    if (index < 0)
        return {};
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle(FHandle), index);
    // Zero-filled and at least one word long, so a word option can be read whole and a string read
    // ends at its terminator.
    QByteArray value(std::max<int>(option->size, sizeof(SANE_Word)), '\0');
    if (sane_control_option(handle(FHandle), index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return {};
    if (option->type == SANE_TYPE_STRING)
        return QString::fromUtf8(value.constData());
    SANE_Word word = 0;
    // Only the first word is read, so an array option reports its first element.
    std::memcpy(&word, value.constData(), sizeof word);
    return QString::number(wordValue(option->type, word));
}

bool TVqSaneDevice::SetValue(TVqScanSetting ASetting, const QString& AValue) {
    const int index = optionIndex(ASetting);
    // Refused while a scan runs, so a scan keeps the settings it started with.
    if (index < 0 || FScanning)
        return false;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle(FHandle), index);
    QByteArray value;
    if (option->type == SANE_TYPE_STRING) {
        value = AValue.toUtf8();
        // The text plus its terminator must fit in option->size bytes; the rest is zero-padded.
        if (value.size() >= option->size)
            return false;
        value.resize(option->size, '\0');
    } else {
        bool number = false;
        const int dpi = AValue.toInt(&number);
        if (!number)
            return false;
        // The value is taken as an integer; a fixed option gets SANE_FIX, so 300 becomes 300
        // shifted left by 16 bits.
        const SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : dpi;
        value = QByteArray(reinterpret_cast<const char*>(&word), sizeof word);
    }
    // The info flags are not requested, so a value the backend rounds or adjusts is seen only by
    // reading Value again.
    return sane_control_option(handle(FHandle), index, SANE_ACTION_SET_VALUE, value.data(),
                               nullptr) == SANE_STATUS_GOOD;
}

void TVqSaneDevice::Start() {
    if (FScanning)
        return;
    SANE_Status status = sane_start(handle(FHandle));
    SANE_Parameters parameters{};
    if (status == SANE_STATUS_GOOD)
        status = sane_get_parameters(handle(FHandle), &parameters);
    // On a failed start or parameter query the backend is cancelled and Failed is emitted while
    // FScanning is still false, so no read is ever scheduled.
    if (status != SANE_STATUS_GOOD) {
        sane_cancel(handle(FHandle));
        emit Failed(scanError(status));
        return;
    }
    FScanning = true;
    // Three-pass scanners send a frame a colour; none is known among the devices in use.
    if (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB) {
        fail(QStringLiteral("The scanner sends its picture in a form this program cannot read."));
        return;
    }
    FLayout = {parameters.format == SANE_FRAME_RGB, parameters.depth, parameters.pixels_per_line,
               parameters.bytes_per_line};
    // A negative line count means the height is unknown; FExpected then stays 0 and only the
    // initial 0 percent is reported. Known heights multiply out: 3,508 lines of 7,650 bytes expect
    // 26,836,200 bytes.
    FExpected = parameters.lines > 0 ? qint64(parameters.lines) * parameters.bytes_per_line : 0;
    FData.clear();
    emit Progress(0);
    // When non-blocking mode is refused or no select descriptor comes back, the timer polls
    // instead.
    FNonBlocking = sane_set_io_mode(handle(FHandle), SANE_TRUE) == SANE_STATUS_GOOD;
    SANE_Int descriptor = -1;
    if (FNonBlocking && sane_get_select_fd(handle(FHandle), &descriptor) == SANE_STATUS_GOOD) {
        // A new notifier for each scan, parented to this object and removed again in stop.
        FNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &TVqSaneDevice::read);
    } else {
        FTimer->start();
    }
}

void TVqSaneDevice::Cancel() {
    // Unlike finish and fail, emits no signal.
    if (FScanning)
        stop();
}

void TVqSaneDevice::read() {
    for (;;) {
        const qsizetype before = FData.size();
        // The buffer grows by one step before each read and is trimmed to what arrived, so FData
        // holds only received bytes.
        FData.resize(before + ReadStep);
        SANE_Int length = 0;
        const SANE_Status status =
            sane_read(handle(FHandle), reinterpret_cast<SANE_Byte*>(FData.data() + before),
                      ReadStep, &length);
        // Only a GOOD read keeps bytes; on EOF or an error the whole step is dropped.
        FData.resize(before + (status == SANE_STATUS_GOOD ? length : 0));
        if (status == SANE_STATUS_EOF) {
            finish();
            return;
        }
        if (status != SANE_STATUS_GOOD) {
            fail(scanError(status));
            return;
        }
        if (FExpected > 0)
            emit Progress(int(std::min<qint64>(100, FData.size() * 100 / FExpected)));
        // A blocking backend is read one step per turn of the event loop, a non-blocking one
        // until it has nothing more for now.
        if (!FNonBlocking || length == 0)
            return;
    }
}

void TVqSaneDevice::finish() {
    // Built before stop and before FData is cleared, while the layout and bytes are intact;
    // signals go out after stop, so a handler may call Start again.
    const QImage image = FrameImage(FLayout, FData);
    FData.clear();
    // Also ends a feeder's batch: one page per scan.
    stop();
    if (image.isNull())
        emit Failed(QStringLiteral("The scanner sent no picture."));
    else
        emit Scanned(image);
}

void TVqSaneDevice::stop() {
    // The descriptor closes with the cancel; the notifier may be the caller, so it goes later.
    if (FNotifier) {
        FNotifier->setEnabled(false);
        FNotifier->deleteLater();
        FNotifier = nullptr;
    }
    FTimer->stop();
    // Cancelling also after end of file resets the backend for the next Start.
    sane_cancel(handle(FHandle));
    FScanning = false;
}

void TVqSaneDevice::fail(const QString& AMessage) {
    // The data is dropped and the scan stopped before Failed is emitted, so a handler sees the
    // device idle.
    FData.clear();
    stop();
    emit Failed(AMessage);
}
