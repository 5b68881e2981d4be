/*
 * Holds the GStreamer helpers shared by the capture code: one-time initialisation with its outcome
 * cached, the text of an error message, and building a pipeline from a launch description that the
 * caller then owns.
 */
#include "VqGStreamer.h"

#include <gst/gst.h>

QString GStreamerInitError() {
    // A function-local static, so C++ runs the lambda only once per process, and every later call
    // returns the same cached text.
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

GstElement* GStreamerPipeline(const QString& ADescription, QString& AError) {
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(ADescription.toUtf8().constData(), &parseError);
    // The sinked reference is the caller's. A pipeline returned together with a parse error is
    // still dropped, so only an error-free parse succeeds.
    if (pipeline)
        gst_object_ref_sink(pipeline);
    if (!parseError && pipeline)
        return pipeline;
    AError = parseError ? QString::fromUtf8(parseError->message)
                        : QStringLiteral("The pipeline could not be built.");
    g_clear_error(&parseError);
    if (pipeline)
        gst_object_unref(pipeline);
    return nullptr;
}
