#include "VqGStreamer.h"

#include <gst/gst.h>

QString GStreamerInitError() {
    static const QString Error = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return QString();
        const QString text = QString::fromUtf8(error ? error->message : "GStreamer did not start");
        g_clear_error(&error);
        return text;
    }();
    return Error;
}

QString GStreamerErrorText(GstMessage* AMessage) {
    GError* error = nullptr;
    gst_message_parse_error(AMessage, &error, nullptr);
    const QString text = QString::fromUtf8(error->message);
    g_clear_error(&error);
    return text;
}
