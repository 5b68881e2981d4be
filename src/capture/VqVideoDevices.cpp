/*
 * Discovers cameras through a GStreamer device monitor filtered to video sources and turns each
 * GstDevice into a TVqVideoDeviceInfo holding its display name, the sizes and subtypes read from
 * its caps, the caps as text, its V4L2 node path and that node's inputs. TVqVideoDevices keeps two
 * lists in step, the monitor's device objects and their infos: Start fills both, Poll applies bus
 * arrivals and removals to both at the same index, and CreateElement looks up an info-list index
 * in the object list. FormatCaps and SelectInput need only a saved info, narrowing its caps text
 * or switching a V4L2 input through ioctl.
 */
#include "VqVideoDevices.h"

#include "VqGStreamer.h"

#include <QFile>
#include <QSize>
#include <algorithm>
#include <fcntl.h>
#include <gst/gst.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Only devices the monitor reports in this class are listed.
constexpr const char* DeviceClass = "Video/Source";

// What a device whose caps give ranges rather than fixed sizes is offered at.
constexpr QSize CommonSizes[] = {{160, 120},  {320, 240},  {640, 480},  {800, 600},
                                 {1024, 768}, {1280, 720}, {1280, 960}, {1920, 1080}};

// Accepts only two integers joined by 'x' giving a non-empty size: "640x480" gives 640 by 480,
// while "640" or "0x480" give an invalid QSize, which FormatCaps treats as no size asked.
QSize ParseSize(const QString& AText) {
    const QStringList parts = AText.split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize size =
        parts.size() == 2 ? QSize(parts[0].toInt(&wide), parts[1].toInt(&high)) : QSize();
    return wide && high && !size.isEmpty() ? size : QSize();
}

QString CapsText(const GstCaps* ACaps) {
    // gst_caps_to_string allocates; the text is copied into a QString so it can be freed at once.
    gchar* text = gst_caps_to_string(ACaps);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// Whether the caps field AValue (a number, a range or a list) admits ANumber.
bool Admits(const GValue* AValue, int ANumber) {
    GValue number = G_VALUE_INIT;
    g_value_init(&number, G_TYPE_INT);
    g_value_set_int(&number, ANumber);
    // Intersecting with a lone int succeeds when the field is that number, a range containing it
    // or a list with it; the null destination means only the test is made.
    const bool admits = gst_value_intersect(nullptr, AValue, &number);
    g_value_unset(&number);
    return admits;
}

// The sizes AStructure offers: its own when fixed, else the common sizes in its ranges.
QList<QSize> SizesOf(const GstStructure* AStructure) {
    int width = 0;
    int height = 0;
    // gst_structure_get_int succeeds only for plain ints, so ranges and lists fall through to the
    // common sizes; width 1 to 1920 with height 1 to 1080 admits all eight.
    if (gst_structure_get_int(AStructure, "width", &width) &&
        gst_structure_get_int(AStructure, "height", &height))
        return {QSize(width, height)};
    const GValue* widths = gst_structure_get_value(AStructure, "width");
    const GValue* heights = gst_structure_get_value(AStructure, "height");
    QList<QSize> sizes;
    for (const QSize size : CommonSizes)
        if (widths && heights && Admits(widths, size.width()) && Admits(heights, size.height()))
            sizes.append(size);
    return sizes;
}

// The subtypes AStructure offers: its raw formats, "MJPG" for JPEG pictures, else the name of
// its media type ("video/x-h264" gives "H264").
QStringList SubtypesOf(const GstStructure* AStructure) {
    if (gst_structure_has_name(AStructure, "image/jpeg"))
        return {QStringLiteral("MJPG")};
    if (!gst_structure_has_name(AStructure, "video/x-raw")) {
        QString media = QString::fromUtf8(gst_structure_get_name(AStructure)).section('/', -1);
        if (media.startsWith(QLatin1String("x-")))
            media.remove(0, 2);
        return {media.toUpper()};
    }
    QStringList formats;
    // A raw format may be a single string or a list of strings; any other form, or no field,
    // yields no formats.
    const GValue* format = gst_structure_get_value(AStructure, "format");
    if (format && G_VALUE_HOLDS_STRING(format))
        formats.append(QString::fromUtf8(g_value_get_string(format)));
    else if (format && GST_VALUE_HOLDS_LIST(format))
        for (guint i = 0; i < gst_value_list_get_size(format); ++i)
            if (const GValue* item = gst_value_list_get_value(format, i);
                G_VALUE_HOLDS_STRING(item))
                formats.append(QString::fromUtf8(g_value_get_string(item)));
    return formats;
}

// AStructure held to ASize and ASubtype, either of which may be left free; nullptr when it does
// not offer them.
GstStructure* Constrained(const GstStructure* AStructure, const QSize& ASize,
                          const QString& ASubtype) {
    // A requested subtype the structure lacks rejects it before any intersection.
    if (!ASubtype.isEmpty() && !SubtypesOf(AStructure).contains(ASubtype))
        return nullptr;
    // The wanted structure carries the same media type name, as intersection needs matching names,
    // and only the fields asked for; a compressed subtype sets no format field, its name already
    // fixing it.
    GstStructure* wanted = gst_structure_new_empty(gst_structure_get_name(AStructure));
    if (!ASubtype.isEmpty() && gst_structure_has_name(AStructure, "video/x-raw"))
        gst_structure_set(wanted, "format", G_TYPE_STRING, ASubtype.toUtf8().constData(), nullptr);
    if (ASize.isValid())
        gst_structure_set(wanted, "width", G_TYPE_INT, ASize.width(), "height", G_TYPE_INT,
                          ASize.height(), nullptr);
    // Returns a new structure, or null when a field conflicts, e.g. 1920x1080 against a width
    // range ending at 1280.
    GstStructure* held = gst_structure_intersect(AStructure, wanted);
    gst_structure_free(wanted);
    return held;
}

// A V4L2 device node, open while the object lives; not open when APath is no such node.
class TV4l2Node {
public:
    // An empty path opens nothing and a failed open also leaves FFile negative; the node then
    // lists no inputs, selects none and closes nothing.
    explicit TV4l2Node(const QString& APath)
        : FFile(APath.isEmpty() ? -1 : open(QFile::encodeName(APath).constData(), O_RDWR)) {}
    ~TV4l2Node() {
        if (FFile >= 0)
            close(FFile);
    }
    TV4l2Node(const TV4l2Node&) = delete;
    TV4l2Node& operator=(const TV4l2Node&) = delete;

    // The names of the video inputs, by their index.
    QStringList Inputs() const {
        QStringList names;
        v4l2_input input{};
        // Indexes 0, 1, 2 and so on are asked for until the ioctl fails, so names[i] belongs to
        // input i; each name is read up to its terminator or the end of the array.
        for (; FFile >= 0 && ioctl(FFile, VIDIOC_ENUMINPUT, &input) == 0; ++input.index) {
            const auto* name = reinterpret_cast<const char*>(input.name);
            names.append(QString::fromUtf8(name, int(qstrnlen(name, sizeof input.name))));
        }
        return names;
    }
    bool SelectInput(int AIndex) const {
        // VIDIOC_S_INPUT takes the index by pointer.
        return FFile >= 0 && ioctl(FFile, VIDIOC_S_INPUT, &AIndex) == 0;
    }

private:
    int FFile;
};

TVqVideoDeviceInfo InfoOf(GstDevice* ADevice) {
    TVqVideoDeviceInfo info;
    gchar* name = gst_device_get_display_name(ADevice);
    info.Name = QString::fromUtf8(name);
    g_free(name);
    if (GstCaps* caps = gst_device_get_caps(ADevice)) {
        QList<QSize> sizes;
        for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
            const GstStructure* structure = gst_caps_get_structure(caps, i);
            // Sizes and subtypes are merged across all caps structures without duplicates, in
            // first-seen order.
            for (const QSize size : SizesOf(structure))
                if (!sizes.contains(size))
                    sizes.append(size);
            for (const QString& subtype : SubtypesOf(structure))
                if (!info.Subtypes.contains(subtype))
                    info.Subtypes.append(subtype);
        }
        // Equal areas keep their first-seen order, as the sort is stable.
        std::stable_sort(sizes.begin(), sizes.end(), [](QSize ALeft, QSize ARight) {
            return ALeft.width() * ALeft.height() < ARight.width() * ARight.height();
        });
        for (const QSize size : sizes)
            info.Sizes.append(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        info.Caps = CapsText(caps);
        gst_caps_unref(caps);
    }
    // The first key found wins, so api.v4l2.path is preferred when both are present.
    if (GstStructure* properties = gst_device_get_properties(ADevice)) {
        // A V4L2 camera names its node, whichever provider lists it.
        for (const char* key : {"api.v4l2.path", "device.path"})
            if (const gchar* path = gst_structure_get_string(properties, key);
                path && info.Path.isEmpty())
                info.Path = QString::fromUtf8(path);
        gst_structure_free(properties);
    }
    // A device without a path gets no inputs; the node is opened only for this enumeration.
    info.Inputs = TV4l2Node(info.Path).Inputs();
    return info;
}

GstDeviceMonitor* NewMonitor() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // Null caps accept any caps within the class.
    gst_device_monitor_add_filter(monitor, DeviceClass, nullptr);
    return monitor;
}

// A source element of ADevice, owned by the caller; nullptr when it cannot be made.
GstElement* NewElement(GstDevice* ADevice) {
    GstElement* element = gst_device_create_element(ADevice, nullptr);
    // The new element may be floating; ref_sink turns it into one reference the caller must unref.
    return element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr;
}

// Drops one reference per stored device.
void Release(QList<GstDevice*>& ADevices) {
    for (GstDevice* device : ADevices)
        gst_object_unref(device);
    ADevices.clear();
}
} // namespace

// Exact, case-sensitive match; of two devices with the same name the earlier wins.
int VideoDeviceIndex(const QList<TVqVideoDeviceInfo>& ADevices, const QString& AName) {
    const auto found =
        std::find_if(ADevices.begin(), ADevices.end(),
                     [&](const TVqVideoDeviceInfo& AInfo) { return AInfo.Name == AName; });
    return found == ADevices.end() ? -1 : int(found - ADevices.begin());
}

// The running monitor and the device objects behind the list, entry for entry: a device that
// leaves is known by its object, as two cameras may share a name.
struct TVqVideoDevices::TMonitor {
    GstDeviceMonitor* Monitor = NewMonitor();
    QList<GstDevice*> Devices;

    // Device references are released first, then the monitor is stopped and released.
    ~TMonitor() {
        Release(Devices);
        gst_device_monitor_stop(Monitor);
        gst_object_unref(Monitor);
    }
};

TVqVideoDevices::TVqVideoDevices() = default;

TVqVideoDevices::~TVqVideoDevices() {
    Stop();
}

// Stop clears both lists, so calling Start again does not duplicate entries. When GStreamer cannot
// start, FError keeps the reason and no monitor exists, so Poll and CreateElement give nothing.
void TVqVideoDevices::Start() {
    Stop();
    FError = GStreamerInitError();
    if (!FError.isEmpty())
        return;
    FMonitor = std::make_unique<TMonitor>();
    gst_device_monitor_start(FMonitor->Monitor);
    // Each listed device comes with one reference, which moves into FMonitor->Devices; only the
    // list cells are freed.
    GList* list = gst_device_monitor_get_devices(FMonitor->Monitor);
    for (GList* item = list; item; item = item->next) {
        FMonitor->Devices.append(GST_DEVICE(item->data));
        FDevices.append(InfoOf(GST_DEVICE(item->data)));
    }
    g_list_free(list);
}

void TVqVideoDevices::Stop() {
    FMonitor.reset();
    FDevices.clear();
}

QStringList TVqVideoDevices::Names() const {
    QStringList names;
    for (const TVqVideoDeviceInfo& device : FDevices)
        names.append(device.Name);
    return names;
}

QList<TVqVideoDevices::TChange> TVqVideoDevices::Poll() {
    QList<TChange> changes;
    if (!FMonitor)
        return changes;
    // The bus is popped without waiting, so Poll drains only what has already queued.
    GstBus* bus = gst_device_monitor_get_bus(FMonitor->Monitor);
    while (GstMessage* message = gst_bus_pop(bus)) {
        GstDevice* device = nullptr;
        const bool added = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED;
        if (added)
            gst_message_parse_device_added(message, &device);
        else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED)
            gst_message_parse_device_removed(message, &device);
        // Parsing leaves its own reference in device, so the message can be released before the
        // device is used.
        gst_message_unref(message);
        if (!device)
            continue;
        // The cameras there at the start are announced too, after they were listed.
        const qsizetype known = FMonitor->Devices.indexOf(device);
        // A device already known, as the start-up announcements are, adds nothing; its extra
        // reference is dropped at the end of the loop.
        if (added && known < 0) {
            FMonitor->Devices.append(device);
            FDevices.append(InfoOf(device));
            changes.append({true, FDevices.last().Name});
            continue;
        }
        if (!added && known >= 0) {
            // Both lists lose the same index, keeping them aligned; the stored reference and the
            // message's reference are each released.
            changes.append({false, FDevices.takeAt(known).Name});
            gst_object_unref(FMonitor->Devices.takeAt(known));
        }
        gst_object_unref(device);
    }
    gst_object_unref(bus);
    return changes;
}

GstElement* TVqVideoDevices::CreateElement(int AIndex) const {
    // Checked against the object list, which matches FDevices entry for entry.
    return FMonitor && AIndex >= 0 && AIndex < FMonitor->Devices.size()
               ? NewElement(FMonitor->Devices[AIndex])
               : nullptr;
}

QString TVqVideoDevices::FormatCaps(const TVqVideoDeviceInfo& ADevice, const QString& ASize,
                                    const QString& ASubtype) {
    // Works from the saved caps text rather than the live device; empty when GStreamer cannot
    // start or the text does not parse.
    if (!GStreamerInitError().isEmpty())
        return {};
    GstCaps* offered = gst_caps_from_string(ADevice.Caps.toUtf8().constData());
    if (!offered)
        return {};
    const QSize size = ParseSize(ASize);
    // Asked for together first, then the size alone (it wins over the subtype), then the subtype.
    const std::pair<QSize, QString> asks[] = {{size, ASubtype}, {size, {}}, {{}, ASubtype}};
    QString text;
    for (const auto& [askedSize, askedSubtype] : asks) {
        if (!text.isEmpty() || (!askedSize.isValid() && askedSubtype.isEmpty()))
            continue;
        GstCaps* held = gst_caps_new_empty();
        for (guint i = 0; i < gst_caps_get_size(offered); ++i)
            if (GstStructure* structure =
                    Constrained(gst_caps_get_structure(offered, i), askedSize, askedSubtype))
                gst_caps_append_structure(held, structure);
        if (!gst_caps_is_empty(held))
            text = CapsText(held);
        gst_caps_unref(held);
    }
    gst_caps_unref(offered);
    return text;
}

bool TVqVideoDevices::SelectInput(const QString& APath, const QString& AInput) {
    // The node is open only for this call; an unknown input name gives -1 and false without an
    // ioctl.
    const TV4l2Node node(APath);
    const int index = int(node.Inputs().indexOf(AInput));
    return index >= 0 && node.SelectInput(index);
}
