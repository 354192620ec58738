/* Registers the test camera's source element and device provider. */
#include "TestCamera.h"

static gboolean plugin_init(GstPlugin* plugin)
{
    /* The provider is registered only if the element was, and the plugin loads only if both
       succeed. */
    return gst_element_register(plugin, "klvrtestcamerasrc", GST_RANK_NONE, KLVR_TYPE_TEST_CAMERA_SRC)
           && gst_device_provider_register(plugin, "klvrtestcameraprovider", GST_RANK_PRIMARY,
                                           KLVR_TYPE_TEST_CAMERA_PROVIDER);
}

/* GST_PLUGIN_DEFINE expands to code that uses PACKAGE, so it has to be defined first. */
#define PACKAGE "klvr"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, klvrtestcamera, "KLVR test cameras (tests only)", plugin_init,
                  "1.0", "Proprietary", "KLVR", "https://kelvara.invalid")
