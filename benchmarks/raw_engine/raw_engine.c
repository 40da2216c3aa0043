// The engine's own floor for the shell's two carriers: one window with one web view, a custom
// scheme whose requests are answered at once, and a script message handler answered by
// evaluating a script in the page. Nothing else runs, so whatever the shell costs on top of the
// engine shows when both drive the same page.
//
//   raw_engine URL [CERTIFICATE.pem]
//
// The certificate, when given, is trusted for the host of URL (a test server's own).
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

// The inner quotes make this a JSON string. It serves both as the response body that the shim
// reads with response.json() and as a JavaScript argument pasted into the runCallback script.
static const char kRefusal[] = "\"Command plugin:window|title not allowed by ACL\"";

// The few bridge members the measuring page uses, so the same page runs here and in the shell.
static const char kPageShim[] =
    "(function () {\n"
    "  const callbacks = new Map();\n"
    "  const bridge = {\n"
    "    transformCallback(callback, once) {\n"
    "      let id;\n"
    "      do { id = crypto.getRandomValues(new Uint32Array(1))[0]; } while (callbacks.has(id));\n"
    "      callbacks.set(id, (data) => { if (once) callbacks.delete(id);"
    " return callback ? callback(data) : undefined; });\n"
    "      return id;\n"
    "    },\n"
    "    unregisterCallback(id) { callbacks.delete(id); },\n"
    "    runCallback(id, data) { const callback = callbacks.get(id); if (callback) callback(data); "
    "},\n"
    "    convertFileSrc(path, protocol = 'asset') {"
    " return `${protocol}://localhost/${encodeURIComponent(path)}`; },\n"
    // Over the request scheme, as the shell's first choice of carrier.
    "    async invoke(cmd, payload = {}) {\n"
    "      const response = await fetch(bridge.convertFileSrc(cmd, 'ipc'), {\n"
    "        method: 'POST', body: JSON.stringify(payload),\n"
    "        headers: { 'Content-Type': 'application/json' } });\n"
    "      const answer = await response.json();\n"
    "      if (response.headers.get('Sorel-Response') === 'error') throw answer;\n"
    "      return answer;\n"
    "    },\n"
    "  };\n"
    "  Object.defineProperty(window, '__SOREL_INTERNALS__', { value: bridge });\n"
    "  Object.defineProperty(window, 'ipc', { value: Object.freeze({\n"
    "    postMessage: (s) => window.webkit.messageHandlers.ipc.postMessage(s) }) });\n"
    "  Object.defineProperty(window, '__rawEngine', { value: true });\n"
    "})();\n";

// Gives a fixed answer whatever the address or body: an OPTIONS preflight gets an empty body and
// the permission to send headers, any other method gets the refusal marked as an error, which
// makes the shim's invoke throw.
static void answer_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
    (void)user_data;
    const bool preflight =
        g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "OPTIONS") == 0;
    const char* body = preflight ? "" : kRefusal;
    const gssize length = (gssize)strlen(body);
    // The stream borrows the bytes, as no free function is given. Both bodies are static strings,
    // so they are still there if the engine reads the stream after this function returns.
    GInputStream* stream = g_memory_input_stream_new_from_data(body, length, NULL);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    // The page's origin differs from the scheme's, so without this its script could not see
    // Sorel-Response, and invoke would return the refusal as a success.
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Sorel-Response");
    if (preflight) {
        // The shim posts with the content type application/json, which the browser asks about in a
        // preflight before it sends the real request.
        soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    } else {
        soup_message_headers_append(headers, "Sorel-Response", "error");
        webkit_uri_scheme_response_set_content_type(response, "application/json");
    }
    webkit_uri_scheme_response_set_status(response, 200, NULL);
    // The response takes ownership of the headers here, so they are not released below with the
    // stream and the response.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// Answers a posted string by parsing it as JSON, taking its error callback id and running that
// callback in the page with the refusal. A message that is not a string, or not a JSON object,
// gets no answer. The user data is the web view, connected in main.
static void answer_script_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                                  gpointer user_data) {
    (void)manager;
    WebKitWebView* view = WEBKIT_WEB_VIEW(user_data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(message)) {
        return;
    }
    char* text = jsc_value_to_string(message);
    JSCValue* parsed = jsc_value_new_from_json(jsc_value_get_context(message), text);
    g_free(text);
    // g_clear_object accepts a null pointer, so one exit serves both a failed parse and a value of
    // another kind.
    if (parsed == NULL || !jsc_value_is_object(parsed)) {
        g_clear_object(&parsed);
        return;
    }
    JSCValue* error_id = jsc_value_object_get_property(parsed, "error");
    // JavaScript numbers arrive as doubles, which hold each 32-bit id exactly. The format prints
    // 3405691582 in full, with no fraction or exponent, so it matches the key in the shim's map.
    char* script = g_strdup_printf("window.__SOREL_INTERNALS__.runCallback(%.0f, %s)",
                                   jsc_value_to_double(error_id), kRefusal);
    // The length -1 means the script ends at its null character. No callback is passed, so the
    // outcome of the evaluation is not waited for.
    webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
    g_object_unref(error_id);
    g_object_unref(parsed);
}

// Returns false after printing the reason when the file cannot be loaded or the URL cannot be
// parsed. Only the loading fills error, so a null error here means the URL was at fault.
static bool trust_certificate(WebKitWebContext* context, const char* url, const char* pem_path) {
    GError* error = NULL;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(pem_path, &error);
    GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, NULL);
    if (certificate == NULL || uri == NULL) {
        fprintf(stderr, "raw_engine: cannot trust %s for %s: %s\n", pem_path, url,
                error ? error->message : "not an address");
        g_clear_error(&error);
        g_clear_object(&certificate);
        if (uri) {
            g_uri_unref(uri);
        }
        return false;
    }
    // The exception covers this one host; other hosts keep the normal certificate check. The host
    // string belongs to uri, which therefore has to be released after the call.
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
    g_uri_unref(uri);
    g_object_unref(certificate);
    return true;
}

int main(int argc, char** argv) {
    // GTK removes the options it knows from argv, so the count below sees the program's own
    // arguments.
    gtk_init(&argc, &argv);
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: raw_engine URL [CERTIFICATE.pem]\n");
        return 2;
    }
    WebKitWebContext* context = webkit_web_context_get_default();
    // Cookies persist, as the shell's do.
    char* cookies = g_build_filename(g_get_user_data_dir(), "raw_engine", "cookies.sqlite", NULL);
    // The view made below uses this same default context, so storage, certificate and scheme are
    // all set on it before the page starts to load.
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                 cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_free(cookies);
    if (argc == 3 && !trust_certificate(context, argv[1], argv[2])) {
        return 1;
    }
    webkit_web_context_register_uri_scheme(context, "ipc", answer_scheme_request, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Lets a page loaded over https fetch ipc addresses without being stopped for mixed content;
    // the next call lets requests from other origins reach the scheme under the CORS rules.
    webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start, so the bridge members exist before the page's own scripts look
    // for them. Only the top frame gets them.
    WebKitUserScript* shim =
        webkit_user_script_new(kPageShim, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, shim);
    webkit_user_script_unref(shim);
    // This creates window.webkit.messageHandlers.ipc, to which the shim's postMessage forwards.
    webkit_user_content_manager_register_script_message_handler(content, "ipc");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "raw engine");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_maximize(GTK_WINDOW(window));
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    // The signal detail after the colons must equal the handler name registered above, or the
    // messages would not reach this callback.
    g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(answer_script_message),
                     view);
    gtk_container_add(GTK_CONTAINER(window), view);
    // Closing the window ends gtk_main below, and with it the program.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
