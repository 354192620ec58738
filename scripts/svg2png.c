/* Renders an SVG to a square PNG of the given size with the system librsvg (headers not needed). */
#include <stdio.h>
#include <stdlib.h>
/* Must keep the field order and types of GLib's own struct, since the library fills it in and
   message is read through this declaration. */
typedef struct _GError { unsigned domain; int code; char* message; } GError;
typedef struct { double x, y, width, height; } RsvgRectangle;
void* rsvg_handle_new_from_file(const char*, GError**);
int rsvg_handle_render_document(void*, void*, const RsvgRectangle*, GError**);
void* cairo_image_surface_create(int, int, int);
void* cairo_create(void*);
int cairo_surface_write_to_png(void*, const char*);
void cairo_destroy(void*);
void cairo_surface_destroy(void*);
int main(int argc, char** argv) {
    if (argc != 4) { fprintf(stderr, "svg2png in.svg out.png size\n"); return 2; }
    int size = atoi(argv[3]);
    GError* err = 0;
    void* h = rsvg_handle_new_from_file(argv[1], &err);
    if (!h) { fprintf(stderr, "%s: %s\n", argv[1], err ? err->message : "?"); return 1; }
    void* s = cairo_image_surface_create(0, size, size);
    void* cr = cairo_create(s);
    /* The viewport spans the whole surface: size 64 renders the drawing into the area from 0,0 to
       64,64. */
    RsvgRectangle vp = {0, 0, size, size};
    if (!rsvg_handle_render_document(h, cr, &vp, &err)) { fprintf(stderr, "render: %s\n", err->message); return 1; }
    cairo_destroy(cr);
    /* Cairo's status becomes the exit code, 0 on success; the surface has to live until this write
       is done. */
    int rc = cairo_surface_write_to_png(s, argv[2]);
    cairo_surface_destroy(s);
    return rc;
}
