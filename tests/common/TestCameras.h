#pragma once

#include "VqVideoPipeline.h"

#include <QList>
#include <QString>

// Cameras for tests, attached through a device provider of the tests' own ("pawntestcameras"):
// GStreamer's device monitor lists them as it lists real cameras, announces them as they are
// added and removed while it watches, and opens each as a pipeline fragment.

// What a test camera is made of: its pipeline fragment, and the caps it claims to offer.
struct TTestCamera {
    const char* Bin;
    const char* Caps;
};

// SMPTE bars through a colour balance (its four controls), raw in YUY2 and I420 at 640x480 and
// 320x240 (listed largest first).
inline constexpr TTestCamera RawTestCamera{
    "videotestsrc is-live=true pattern=smpte ! videobalance",
    "video/x-raw,format=YUY2,width=640,height=480; video/x-raw,format=YUY2,width=320,height=240; "
    "video/x-raw,format=I420,width=640,height=480; video/x-raw,format=I420,width=320,height=240"};
// JPEG pictures at 320x240 and 640x480, without controls.
inline constexpr TTestCamera JpegTestCamera{
    "videotestsrc is-live=true ! jpegenc",
    "image/jpeg,width=320,height=240; image/jpeg,width=640,height=480"};
// Fails as soon as it is started.
inline constexpr TTestCamera BrokenTestCamera{"filesrc location=/nonexistent/video ! jpegdec",
                                              "video/x-raw"};
// Starts but never delivers a picture.
inline constexpr TTestCamera SilentTestCamera{"videotestsrc is-live=true ! valve drop=true",
                                              "video/x-raw"};

// Attaches the camera AName, made by the bin description ABin (unlinked pads become the bin's)
// and claiming the caps ACaps, after those attached already.
void AddTestCamera(const QString& AName, const QString& ABin, const QString& ACaps);
void AddTestCamera(const QString& AName, const TTestCamera& ACamera);
void RemoveTestCamera(const QString& AName);
void RemoveAllTestCameras();

// The channels of the colour balance of a fresh AFactory element ("videobalance"), as its
// interface reports them; empty when it has none.
QList<TVqVideoControl> ColourBalanceChannels(const char* AFactory);
