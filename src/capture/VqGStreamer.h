#pragma once

#include <QString>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// What the capture pipelines share of GStreamer.

// Starts GStreamer once for the process; the reason it could not start, empty when it runs.
QString GStreamerInitError();
// The text of the error message AMessage.
QString GStreamerErrorText(GstMessage* AMessage);
// The pipeline ADescription, owned by the caller; nullptr, with AError saying why, when it cannot
// be built.
GstElement* GStreamerPipeline(const QString& ADescription, QString& AError);
