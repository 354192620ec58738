/* The test camera's source: videotestsrc and a caps filter stating the camera's colorimetry,
 * followed by the JPEG chain (a conversion to full-range Y'CbCr, as JFIF decoders read it,
 * and jpegenc) while downstream asks for JPEG.
 *
 * Qt Multimedia keeps the source when the user picks another format and only changes the caps
 * of the filter behind it, so the source switches between the raw and the JPEG chain whenever
 * downstream asks it to reconfigure. The switch is made while videotestsrc's pad is idle. */
#include "TestCamera.h"

struct _KlvrTestCameraSrc {
    GstBin parent;
    int camera;
    gchar* colorimetry; /* as GStreamer writes it in caps; null: the frames state none */
    GstElement* source;
    GstElement* filter; /* states the colorimetry; what the ghost or the JPEG chain takes */
    GstElement* encoder; /* null where jpegenc is not installed */
    GstPad* ghost;
    gboolean jpeg; /* the JPEG chain is linked; only changed while the source's pad is idle */
};

G_DEFINE_TYPE(KlvrTestCameraSrc, klvr_test_camera_src, GST_TYPE_BIN)

enum { PROP_0, PROP_CAMERA, PROP_COLORIMETRY };

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw; image/jpeg"));

const char* klvr_test_camera_pattern(int camera)
{
    return camera == 0 ? "smpte" : "smpte100";
}

/* The raw frames' caps: any, or with the colorimetry they state; any while the JPEG chain,
 * which makes frames of its own colorimetry, is linked. */
static void state_colorimetry(KlvrTestCameraSrc* self)
{
    GstCaps* caps = self->colorimetry && !self->jpeg ? gst_caps_new_simple("video/x-raw", "colorimetry", G_TYPE_STRING, self->colorimetry, NULL)
                                      : gst_caps_new_any();
    g_object_set(self->filter, "caps", caps, NULL);
    gst_caps_unref(caps);
}

/* Does the element downstream take only JPEG? */
static gboolean downstream_wants_jpeg(GstPad* ghost)
{
    GstCaps* wanted = gst_pad_peer_query_caps(ghost, NULL);
    if (!wanted)
        return FALSE;
    GstCaps* raw = gst_caps_from_string("video/x-raw");
    GstCaps* jpeg = gst_caps_from_string("image/jpeg");
    const gboolean result = !gst_caps_can_intersect(wanted, raw) && gst_caps_can_intersect(wanted, jpeg);
    gst_caps_unref(jpeg);
    gst_caps_unref(raw);
    gst_caps_unref(wanted);
    return result;
}

/* Links the chain downstream asks for; called while the source's pad carries no frame. */
static void follow_downstream(KlvrTestCameraSrc* self, GstPad* source_pad)
{
    if (!self->encoder)
        return;
    const gboolean jpeg = downstream_wants_jpeg(self->ghost);
    if (jpeg != self->jpeg) {
        GstPad* encoder_sink = gst_element_get_static_pad(self->encoder, "sink");
        GstPad* encoder_src = gst_element_get_static_pad(self->encoder, "src");
        gst_ghost_pad_set_target(GST_GHOST_PAD(self->ghost), NULL);
        if (jpeg) {
            gst_pad_link(source_pad, encoder_sink);
            gst_ghost_pad_set_target(GST_GHOST_PAD(self->ghost), encoder_src);
        } else {
            gst_pad_unlink(source_pad, encoder_sink);
            gst_ghost_pad_set_target(GST_GHOST_PAD(self->ghost), source_pad);
        }
        self->jpeg = jpeg;
        state_colorimetry(self);
        gst_object_unref(encoder_src);
        gst_object_unref(encoder_sink);
        /* The source negotiates again with its new neighbour before its next frame. */
        gst_pad_mark_reconfigure(source_pad);
    }
}

static GstPadProbeReturn on_source_idle(GstPad* source_pad, GstPadProbeInfo* info, gpointer data)
{
    (void)info;
    follow_downstream(KLVR_TEST_CAMERA_SRC(data), source_pad);
    return GST_PAD_PROBE_REMOVE;
}

static GstPadProbeReturn on_upstream_event(GstPad* ghost, GstPadProbeInfo* info, gpointer data)
{
    (void)ghost;
    KlvrTestCameraSrc* self = KLVR_TEST_CAMERA_SRC(data);
    if (self->encoder && GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_RECONFIGURE) {
        GstPad* source_pad = gst_element_get_static_pad(self->filter, "src");
        gst_pad_add_probe(source_pad, GST_PAD_PROBE_TYPE_IDLE, on_source_idle, gst_object_ref(self), gst_object_unref);
        gst_object_unref(source_pad);
    }
    return GST_PAD_PROBE_OK;
}

/* The caps the camera can deliver: whatever videotestsrc makes, and JPEG where jpegenc is
 * installed, whichever chain is linked now. */
static gboolean query_ghost(GstPad* ghost, GstObject* parent, GstQuery* query)
{
    KlvrTestCameraSrc* self = KLVR_TEST_CAMERA_SRC(parent);
    if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS || !self->encoder)
        return gst_pad_query_default(ghost, parent, query);
    GstCaps* filter = NULL;
    gst_query_parse_caps(query, &filter);
    GstPad* source_pad = gst_element_get_static_pad(self->filter, "src");
    GstCaps* caps = gst_pad_query_caps(source_pad, NULL);
    gst_object_unref(source_pad);
    caps = gst_caps_merge(caps, gst_caps_from_string("image/jpeg, width=(int)[1, 2147483647], "
                                                     "height=(int)[1, 2147483647], "
                                                     "framerate=(fraction)[0/1, 2147483647/1]"));
    if (filter) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    gst_query_set_caps_result(query, caps);
    gst_caps_unref(caps);
    return TRUE;
}

static void klvr_test_camera_src_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    KlvrTestCameraSrc* self = KLVR_TEST_CAMERA_SRC(object);
    if (id == PROP_CAMERA) {
        self->camera = g_value_get_int(value);
        gst_util_set_object_arg(G_OBJECT(self->source), "pattern", klvr_test_camera_pattern(self->camera));
    } else if (id == PROP_COLORIMETRY) {
        g_free(self->colorimetry);
        const gchar* text = g_value_get_string(value);
        self->colorimetry = text && *text ? g_strdup(text) : NULL;
        state_colorimetry(self);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void klvr_test_camera_src_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    KlvrTestCameraSrc* self = KLVR_TEST_CAMERA_SRC(object);
    if (id == PROP_CAMERA)
        g_value_set_int(value, self->camera);
    else if (id == PROP_COLORIMETRY)
        g_value_set_string(value, self->colorimetry);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

/* Downstream may have been linked while nothing streamed, when no reconfigure event comes:
 * the chain is chosen again before the source starts. */
static GstStateChangeReturn klvr_test_camera_src_change_state(GstElement* element, GstStateChange transition)
{
    KlvrTestCameraSrc* self = KLVR_TEST_CAMERA_SRC(element);
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
        GstPad* source_pad = gst_element_get_static_pad(self->filter, "src");
        follow_downstream(self, source_pad);
        gst_object_unref(source_pad);
    }
    return GST_ELEMENT_CLASS(klvr_test_camera_src_parent_class)->change_state(element, transition);
}

static void klvr_test_camera_src_init(KlvrTestCameraSrc* self)
{
    self->source = gst_element_factory_make("videotestsrc", "pattern");
    /* A camera delivers frames at its own pace, whether or not anyone takes them. */
    g_object_set(self->source, "is-live", TRUE, "do-timestamp", TRUE, NULL);
    gst_util_set_object_arg(G_OBJECT(self->source), "pattern", klvr_test_camera_pattern(0));
    gst_bin_add(GST_BIN(self), self->source);
    self->filter = gst_element_factory_make("capsfilter", "colorimetry");
    gst_bin_add(GST_BIN(self), self->filter);
    gst_element_link(self->source, self->filter);
    self->colorimetry = NULL;
    const gchar* stated = g_getenv(KLVR_TEST_CAMERA_COLORIMETRY_VARIABLE);
    if (stated && *stated)
        self->colorimetry = g_strdup(stated);
    state_colorimetry(self);
    /* JPEG frames hold full-range Y'CbCr (BT.601 matrix), which is what every JPEG decoder
     * expects. videotestsrc paints its Y'CbCr formats in limited range whatever their caps say,
     * so it paints RGB here, which the conversion turns into full-range Y'CbCr. */
    GstElementFactory* jpegenc = gst_element_factory_find("jpegenc");
    self->encoder = NULL;
    if (jpegenc) {
        gst_object_unref(jpegenc);
        self->encoder = gst_parse_bin_from_description(
            "capsfilter caps=video/x-raw,format=BGRx ! videoconvert ! "
            "video/x-raw, format=I420, colorimetry=(string)1:4:0:0 ! jpegenc", TRUE, NULL);
        if (self->encoder) {
            gst_object_set_name(GST_OBJECT(self->encoder), "mjpeg");
            gst_bin_add(GST_BIN(self), self->encoder);
        }
    }

    GstPad* source_pad = gst_element_get_static_pad(self->filter, "src");
    self->ghost = gst_ghost_pad_new_from_template("src", source_pad, gst_static_pad_template_get(&src_template));
    gst_object_unref(source_pad);
    gst_pad_set_query_function(self->ghost, query_ghost);
    gst_pad_add_probe(self->ghost, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, on_upstream_event, self, NULL);
    gst_element_add_pad(GST_ELEMENT(self), self->ghost);
}

static void klvr_test_camera_src_finalize(GObject* object)
{
    g_free(KLVR_TEST_CAMERA_SRC(object)->colorimetry);
    G_OBJECT_CLASS(klvr_test_camera_src_parent_class)->finalize(object);
}

static void klvr_test_camera_src_class_init(KlvrTestCameraSrcClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->finalize = klvr_test_camera_src_finalize;
    object_class->set_property = klvr_test_camera_src_set_property;
    object_class->get_property = klvr_test_camera_src_get_property;
    g_object_class_install_property(
        object_class, PROP_CAMERA,
        g_param_spec_int("camera", "Camera", "Which test camera: 0 the first, 1 the second", 0, 1, 0,
                         G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(
        object_class, PROP_COLORIMETRY,
        g_param_spec_string("colorimetry", "Colorimetry",
                            "The colorimetry the raw frames state (\"bt601\", \"bt709\", \"1:4:0:0\"...); "
                            "empty: none, GStreamer's default for the size (BT.601 up to 576 lines, BT.709 above)",
                            NULL, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));

    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    element_class->change_state = klvr_test_camera_src_change_state;
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "KLVR test camera source", "Source/Video",
                                          "Colour bars as a camera delivers them, raw or motion JPEG",
                                          "Kelvara Software");
}
