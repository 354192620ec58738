/* The test camera's device provider: one camera, or two when KLVR_TEST_CAMERAS=2, each a
 * "Video/Source" device offering YUY2 and NV12 (and motion JPEG where jpegenc is installed) at
 * 640 x 480 and 1280 x 720, 30 frames a second. */
#include "TestCamera.h"

#include <stdlib.h>

/* One announced camera; its element is a KlvrTestCameraSrc set to its pattern. */
#define KLVR_TYPE_TEST_CAMERA_DEVICE (klvr_test_camera_device_get_type())
G_DECLARE_FINAL_TYPE(KlvrTestCameraDevice, klvr_test_camera_device, KLVR, TEST_CAMERA_DEVICE, GstDevice)

struct _KlvrTestCameraDevice {
    /* Must stay the first field: GObject casts between the device and its parent rely on the
       shared address. */
    GstDevice parent;
    /* Zero-based index, written by new_camera and handed on to each source element the device
       creates. */
    int camera;
};

G_DEFINE_TYPE(KlvrTestCameraDevice, klvr_test_camera_device, GST_TYPE_DEVICE)

static GstElement* klvr_test_camera_device_create_element(GstDevice* device, const gchar* name)
{
    GstElement* element = g_object_new(KLVR_TYPE_TEST_CAMERA_SRC, "name", name, NULL);
    /* A new source element starts with the first camera's pattern; setting this property switches
       it to the pattern of this device's camera. */
    g_object_set(element, "camera", KLVR_TEST_CAMERA_DEVICE(device)->camera, NULL);
    return element;
}

/* GObject zeroes the instance, so camera is 0 until new_camera sets it. */
static void klvr_test_camera_device_init(KlvrTestCameraDevice* self)
{
    (void)self;
}

static void klvr_test_camera_device_class_init(KlvrTestCameraDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = klvr_test_camera_device_create_element;
}

/* The formats every test camera offers, in the order it lists them. */
static GstCaps* camera_caps(void)
{
    static const int sizes[][2] = {{640, 480}, {1280, 720}};
    static const char* const raw_formats[] = {"YUY2", "NV12"};
    GstCaps* caps = gst_caps_new_empty();
    /* Sizes form the outer loop, so both raw formats at 640 x 480 come before those at 1280 x 720:
       four entries, followed by two JPEG ones if the encoder exists. */
    for (size_t s = 0; s < G_N_ELEMENTS(sizes); ++s) {
        for (size_t f = 0; f < G_N_ELEMENTS(raw_formats); ++f)
            gst_caps_append_structure(caps, gst_structure_new("video/x-raw", "format", G_TYPE_STRING, raw_formats[f],
                                                              "width", G_TYPE_INT, sizes[s][0], "height", G_TYPE_INT,
                                                              sizes[s][1], "framerate", GST_TYPE_FRACTION, 30, 1, NULL));
    }
    /* The source element builds its JPEG chain under the same condition, so JPEG is not announced
       where the element could not deliver it. The factory found is a reference that must be
       released. */
    GstElementFactory* encoder = gst_element_factory_find("jpegenc");
    if (encoder) {
        for (size_t s = 0; s < G_N_ELEMENTS(sizes); ++s)
            gst_caps_append_structure(caps, gst_structure_new("image/jpeg", "width", G_TYPE_INT, sizes[s][0], "height",
                                                              G_TYPE_INT, sizes[s][1], "framerate", GST_TYPE_FRACTION,
                                                              30, 1, NULL));
        gst_object_unref(encoder);
    }
    return caps;
}

/* Builds one device from its zero-based index, while the names count from 1: index 1 gives the
   path "klvr-test-camera-2" and the name "KLVR Test Camera 2". The first camera's name carries no
   number. */
static GstDevice* new_camera(int camera)
{
    gchar* path = g_strdup_printf("klvr-test-camera-%d", camera + 1);
    gchar* name = camera == 0 ? g_strdup("KLVR Test Camera") : g_strdup_printf("KLVR Test Camera %d", camera + 1);
    /* Qt Multimedia knows a camera by "device.path". */
    GstStructure* properties = gst_structure_new("klvr-test-camera-provider", "device.path", G_TYPE_STRING, path,
                                                 "device.api", G_TYPE_STRING, "klvr-test", NULL);
    GstCaps* caps = camera_caps();
    GstDevice* device = g_object_new(KLVR_TYPE_TEST_CAMERA_DEVICE, "display-name", name, "device-class",
                                     "Video/Source", "caps", caps, "properties", properties, NULL);
    /* The index is not a GObject property, so it is stored directly once the object exists. */
    KLVR_TEST_CAMERA_DEVICE(device)->camera = camera;
    /* The device keeps its own hold on the caps, properties and strings, so the local ones are
       released here. */
    gst_caps_unref(caps);
    gst_structure_free(properties);
    g_free(name);
    g_free(path);
    return device;
}

struct _KlvrTestCameraProvider {
    GstDeviceProvider parent;
};

G_DEFINE_TYPE(KlvrTestCameraProvider, klvr_test_camera_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* klvr_test_camera_provider_probe(GstDeviceProvider* provider)
{
    (void)provider;
    const char* wanted = g_getenv(KLVR_TEST_CAMERA_COUNT_VARIABLE);
    /* Unset, "0" or text that is not a number gives one camera; "2" and anything larger gives two. */
    const int count = wanted && atoi(wanted) >= 2 ? 2 : 1;
    GList* devices = NULL;
    /* Appending keeps the first camera at the head of the list. */
    for (int camera = 0; camera < count; ++camera)
        devices = g_list_append(devices, new_camera(camera));
    return devices;
}

static void klvr_test_camera_provider_init(KlvrTestCameraProvider* self)
{
    (void)self;
}

static void klvr_test_camera_provider_class_init(KlvrTestCameraProviderClass* klass)
{
    GstDeviceProviderClass* provider_class = GST_DEVICE_PROVIDER_CLASS(klass);
    /* Each probe reads the variable afresh and builds new device objects, so a changed count shows
       at the next probe. */
    provider_class->probe = klvr_test_camera_provider_probe;
    gst_device_provider_class_set_static_metadata(provider_class, "KLVR test cameras", "Source/Video",
                                                  "Announces test cameras that show colour bars", "Kelvara Software");
}
