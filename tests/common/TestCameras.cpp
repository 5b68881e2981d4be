/*
 * Keeps a process-wide list of test cameras and shows it to GStreamer through a device provider
 * that is registered on first use. Probing the provider builds one device for each listed camera.
 * Starting it announces each camera and remembers the provider, so that later additions and
 * removals are announced as well. Each device turns its bin description into an element only when
 * one is asked for. ColourBalanceChannels stands apart: it reads the controls that a fresh element
 * reports.
 */
#include "TestCameras.h"

#include "VqGStreamer.h"

#include <gst/gst.h>
#include <gst/video/colorbalance.h>

namespace {
// One attached camera. Name also becomes the device's display name, and RemoveTestCamera finds the
// announced device by that name.
struct TCamera {
    QString Name;
    QString Bin;
    QString Caps;
};

// Cameras in the order they were added. Probe and start both walk this list in order, so devices
// come out first-added first.
QList<TCamera> Cameras;
// The provider while a device monitor watches through it: cameras added or removed then are
// announced on its bus.
GstDeviceProvider* Watched = nullptr;

// A test camera as a device: its element is made from its bin description.
struct PawnTestCamera {
    GstDevice Parent;
    // A copy of the bin description that the device owns. It is freed in finalize.
    gchar* Bin;
};
struct PawnTestCameraClass {
    GstDeviceClass Parent;
};
G_DEFINE_TYPE(PawnTestCamera, pawn_test_camera, GST_TYPE_DEVICE)

void pawn_test_camera_init(PawnTestCamera*) {}

// Frees the description before chaining up, because the parent's finalize releases the object
// itself.
void pawn_test_camera_finalize(GObject* AObject) {
    g_free(reinterpret_cast<PawnTestCamera*>(AObject)->Bin);
    G_OBJECT_CLASS(pawn_test_camera_parent_class)->finalize(AObject);
}

// Parses the description afresh on each call, so every element is a new bin; TRUE turns unlinked
// pads into ghost pads. A parse error is cleared, not reported, and the caller sees only what the
// parser returned, which may be null.
GstElement* pawn_test_camera_create_element(GstDevice* ADevice, const gchar* AName) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(
        reinterpret_cast<PawnTestCamera*>(ADevice)->Bin, TRUE, &error);
    g_clear_error(&error);
    // A null AName keeps the name the parser generated.
    if (bin && AName)
        gst_element_set_name(bin, AName);
    return bin;
}

void pawn_test_camera_class_init(PawnTestCameraClass* AClass) {
    G_OBJECT_CLASS(AClass)->finalize = pawn_test_camera_finalize;
    GST_DEVICE_CLASS(AClass)->create_element = pawn_test_camera_create_element;
}

// Builds a fresh device from one list entry, and the caller takes the returned reference. The
// local caps reference is dropped once the device holds its property.
GstDevice* NewDevice(const TCamera& ACamera) {
    GstCaps* caps = gst_caps_from_string(ACamera.Caps.toUtf8().constData());
    auto* device = static_cast<PawnTestCamera*>(
        g_object_new(pawn_test_camera_get_type(), "display-name", ACamera.Name.toUtf8().constData(),
                     "caps", caps, "device-class", "Video/Source", nullptr));
    if (caps)
        gst_caps_unref(caps);
    // Bin is a plain struct field, not a property, so it is set after g_object_new.
    device->Bin = g_strdup(ACamera.Bin.toUtf8().constData());
    return GST_DEVICE(device);
}

// The provider: lists the cameras when probed, announces them when watched.
struct PawnTestCameras {
    GstDeviceProvider Parent;
};
struct PawnTestCamerasClass {
    GstDeviceProviderClass Parent;
};
G_DEFINE_TYPE(PawnTestCameras, pawn_test_cameras, GST_TYPE_DEVICE_PROVIDER)

void pawn_test_cameras_init(PawnTestCameras*) {}

// Returns a new device for every listed camera, in list order, inside a list that goes to the
// caller.
GList* pawn_test_cameras_probe(GstDeviceProvider*) {
    GList* devices = nullptr;
    for (const TCamera& camera : Cameras)
        devices = g_list_append(devices, NewDevice(camera));
    return devices;
}

// Watched is set before any announcing, so AddTestCamera and RemoveTestCamera reach this same
// provider for as long as it is watched. Each camera already listed is announced once here.
gboolean pawn_test_cameras_start(GstDeviceProvider* AProvider) {
    Watched = AProvider;
    for (const TCamera& camera : Cameras)
        gst_device_provider_device_add(AProvider, NewDevice(camera));
    return TRUE;
}

// Once Watched is cleared, later adds and removes change only the list. A later start announces
// the list as it stands then.
void pawn_test_cameras_stop(GstDeviceProvider*) {
    Watched = nullptr;
}

void pawn_test_cameras_class_init(PawnTestCamerasClass* AClass) {
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(AClass);
    provider->probe = pawn_test_cameras_probe;
    provider->start = pawn_test_cameras_start;
    provider->stop = pawn_test_cameras_stop;
    // The metadata gives the provider the same Video/Source class that every device carries.
    gst_device_provider_class_set_static_metadata(provider, "Test cameras", "Video/Source",
                                                  "Cameras attached by the tests", "Pawn tests");
}

// Registered once per process, before the first camera is attached: device monitors made
// afterwards watch it with the real providers.
void Register() {
    // The lambda runs once, on the first call. Every later call only checks the stored result, so
    // a failed start stays fatal on each call.
    static const QString Error = [] {
        const QString error = GStreamerInitError();
        if (!error.isEmpty())
            return error;
        // A rank of at least marginal is what device monitors look at.
        return gst_device_provider_register(nullptr, "pawntestcameras", GST_RANK_PRIMARY,
                                            pawn_test_cameras_get_type())
                   ? QString()
                   : QStringLiteral("the provider was not registered");
    }();
    if (!Error.isEmpty())
        qFatal("Test cameras cannot be attached: %s", qPrintable(Error));
}
} // namespace

// Registers first, so the provider exists before any monitor looks for it. A camera added while
// the provider is watched is announced at once; otherwise it shows up at the next probe or start.
// A duplicate name is kept as a separate entry.
void AddTestCamera(const QString& AName, const QString& ABin, const QString& ACaps) {
    Register();
    Cameras.append({AName, ABin, ACaps});
    if (Watched)
        gst_device_provider_device_add(Watched, NewDevice(Cameras.last()));
}

void AddTestCamera(const QString& AName, const TTestCamera& ACamera) {
    AddTestCamera(AName, QString::fromUtf8(ACamera.Bin), QString::fromUtf8(ACamera.Caps));
}

void RemoveTestCamera(const QString& AName) {
    Register();
    // Removes every entry with that name, so duplicates go together. Only the first announced
    // device whose display name matches is withdrawn.
    Cameras.removeIf([&](const TCamera& ACamera) { return ACamera.Name == AName; });
    if (!Watched)
        return;
    GstDevice* device = nullptr;
    // The provider's device list is read under its object lock. The match is reffed inside the
    // lock, so it stays valid after unlocking, where it is removed and then released.
    GST_OBJECT_LOCK(Watched);
    for (GList* item = Watched->devices; item && !device; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        if (QString::fromUtf8(name) == AName)
            device = GST_DEVICE(gst_object_ref(item->data));
        g_free(name);
    }
    GST_OBJECT_UNLOCK(Watched);
    if (device) {
        gst_device_provider_device_remove(Watched, device);
        gst_object_unref(device);
    }
}

// Each call removes every entry that shares the first name, so the list shrinks on every pass and
// the loop ends.
void RemoveAllTestCameras() {
    Register();
    while (!Cameras.isEmpty())
        RemoveTestCamera(Cameras.first().Name);
}

// Returns an empty list when GStreamer did not start, when the factory is unknown, or when the
// element lacks the colour balance interface. Each entry holds a channel's label, its range and
// its current value.
QList<TVqVideoControl> ColourBalanceChannels(const char* AFactory) {
    QList<TVqVideoControl> channels;
    GstElement* element =
        GStreamerInitError().isEmpty() ? gst_element_factory_make(AFactory, nullptr) : nullptr;
    if (!element || !GST_IS_COLOR_BALANCE(element))
        return channels;
    GstColorBalance* balance = GST_COLOR_BALANCE(element);
    // The channel list belongs to the element, so it is read in full before the element is
    // unreffed.
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        channels.append({QString::fromUtf8(channel->label), channel->min_value, channel->max_value,
                         gst_color_balance_get_value(balance, channel)});
    }
    gst_object_unref(element);
    return channels;
}
