/* The KLVR test camera: a GStreamer plugin whose device provider announces cameras that
 * stream videotestsrc's colour bars, so the program's capture flow runs through Qt Multimedia
 * and GStreamer on machines without a webcam. For tests and trying out only; never installed. */
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

/* How many cameras the provider announces: 1, or the number this variable names (at most 2). */
#define KLVR_TEST_CAMERA_COUNT_VARIABLE "KLVR_TEST_CAMERAS"

/* The colorimetry each camera's raw frames state, as GStreamer writes it in caps ("bt601",
 * "bt709", "2:3:5:1"...), read when a camera's element is made; unset or empty, the frames state
 * none and carry GStreamer's default for their size. Motion JPEG frames are always full range. */
#define KLVR_TEST_CAMERA_COLORIMETRY_VARIABLE "KLVR_TEST_CAMERA_COLORIMETRY"

/* The source element a camera makes: the camera's pattern, raw or as motion JPEG, whichever
 * the element downstream asks for. Property "camera": 0 for the first camera, 1 for the second. */
#define KLVR_TYPE_TEST_CAMERA_SRC (klvr_test_camera_src_get_type())
G_DECLARE_FINAL_TYPE(KlvrTestCameraSrc, klvr_test_camera_src, KLVR, TEST_CAMERA_SRC, GstBin)

#define KLVR_TYPE_TEST_CAMERA_PROVIDER (klvr_test_camera_provider_get_type())
G_DECLARE_FINAL_TYPE(KlvrTestCameraProvider, klvr_test_camera_provider, KLVR, TEST_CAMERA_PROVIDER, GstDeviceProvider)

/* videotestsrc's pattern of each camera: the first shows the SMPTE bars (seven bars above, a
 * navy, white and blue block row below, so turning or mirroring shows), the second the full
 * height bars. */
const char* klvr_test_camera_pattern(int camera);

G_END_DECLS
