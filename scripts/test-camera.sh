#!/usr/bin/env bash
# Starts KLVR with the test cameras, so the webcam capture can be tried without a webcam:
#   scripts/test-camera.sh [klvr arguments]
# The cameras show colour bars in YUY2, NV12 and motion JPEG at 640 x 480 and 1280 x 720;
# KLVR_TEST_CAMERAS=2 announces a second one. They come from a GStreamer plugin in
# build/lib/gstreamer-1.0/, which is never installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
klvr_install_packages
klvr_build --target klvr klvrtestcamera
# Qt Multimedia finds cameras through GStreamer only with its GStreamer backend.
export QT_MEDIA_BACKEND=gstreamer
export GST_PLUGIN_PATH="$(pwd)/build/lib/gstreamer-1.0${GST_PLUGIN_PATH:+:$GST_PLUGIN_PATH}"
exec ./build/bin/klvr "$@"
