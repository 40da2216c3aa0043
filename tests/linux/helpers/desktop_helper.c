// Plays the parts of other programs on the test's desktop:
//   desktop_helper drag-source FILE...   a small window, kept above the others at the top left,
//                                        from which a drag carries FILE... as a URI list;
//   desktop_helper panel HEIGHT          a dock along the bottom edge of the screen that
//                                        reserves HEIGHT pixels, as a desktop's panel does;
//   desktop_helper window TITLE          a plain window of another program, which the test can
//                                        make the active one;
//   desktop_helper startup-watch         a launcher's view of startup notification: prints each
//                                        message sent to the root window (e.g. `remove: ID="..."`)
//                                        as one line.
// Each prints "ready" once its window is shown (the watch: once it listens) and runs until it is
// killed.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The primary monitor's whole area.
static GdkRectangle screen_area(void) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == NULL) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area = {0, 0, 0, 0};
    gdk_monitor_get_geometry(monitor, &area);
    return area;
}

static void on_drag_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data,
                             guint info, guint time, gpointer files) {
    (void)widget;
    (void)context;
    (void)info;
    (void)time;
    gtk_selection_data_set_uris(data, (gchar**)files);
}

static gboolean report_ready(GtkWidget* widget, GdkEvent* event, gpointer data) {
    (void)widget;
    (void)event;
    (void)data;
    printf("ready\n");
    fflush(stdout);
    return FALSE;
}

static int drag_source(int count, char** paths) {
    gchar** uris = g_new0(gchar*, count + 1);
    for (int i = 0; i < count; ++i) {
        uris[i] = g_filename_to_uri(paths[i], NULL, NULL);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry target = {"text/uri-list", 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), uris);
    g_signal_connect(window, "map-event", G_CALLBACK(report_ready), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

static gboolean reserve_bottom(GtkWidget* window, GdkEvent* event, gpointer height_pointer) {
    (void)event;
    const long height = GPOINTER_TO_INT(height_pointer);
    GdkWindow* gdk = gtk_widget_get_window(window);
    const long width = screen_area().width;
    // left, right, top, bottom, then the start and end of each edge's reservation.
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    Window xid = GDK_WINDOW_XID(gdk);
    XChangeProperty(display, xid, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL,
                    32, PropModeReplace, (unsigned char*)strut, 12);
    XChangeProperty(display, xid, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char*)strut, 4);
    XFlush(display);
    return FALSE;
}

static int panel(int height) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "panel");
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    const GdkRectangle area = screen_area();
    gtk_window_set_default_size(GTK_WINDOW(window), area.width, height);
    gtk_window_move(GTK_WINDOW(window), 0, area.height - height);
    g_signal_connect(window, "map-event", G_CALLBACK(reserve_bottom), GINT_TO_POINTER(height));
    g_signal_connect(window, "map-event", G_CALLBACK(report_ready), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

static int plain_window(const char* title) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
    g_signal_connect(window, "map-event", G_CALLBACK(report_ready), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

// Startup notification messages go to the root window in pieces of 20 bytes, the first of type
// _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO, until a NUL; pieces of different senders
// are told apart by the window each names.
static int startup_watch(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    GHashTable* pending = g_hash_table_new_full(NULL, NULL, NULL, (GDestroyNotify)g_free);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8 ||
            (event.xclient.message_type != begin && event.xclient.message_type != more)) {
            continue;
        }
        const gpointer sender = GSIZE_TO_POINTER(event.xclient.window);
        const char* old = g_hash_table_lookup(pending, sender);
        const char* piece = event.xclient.data.b;
        const size_t length = strnlen(piece, 20);
        gchar* text = g_strdup_printf(
            "%s%.*s", event.xclient.message_type == begin || !old ? "" : old, (int)length, piece);
        if (length < 20) {
            printf("%s\n", text);
            fflush(stdout);
            g_free(text);
            g_hash_table_remove(pending, sender);
        } else {
            g_hash_table_insert(pending, sender, text);
        }
    }
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc >= 3 && strcmp(argv[1], "drag-source") == 0) {
        return drag_source(argc - 2, argv + 2);
    }
    if (argc == 3 && strcmp(argv[1], "panel") == 0) {
        return panel(atoi(argv[2]));
    }
    if (argc == 3 && strcmp(argv[1], "window") == 0) {
        return plain_window(argv[2]);
    }
    if (argc == 2 && strcmp(argv[1], "startup-watch") == 0) {
        return startup_watch();
    }
    fprintf(stderr,
            "usage: desktop_helper drag-source FILE... | panel HEIGHT | window TITLE | "
            "startup-watch\n");
    return 2;
}
