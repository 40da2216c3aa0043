/*
 * Puts a question in a GTK message dialog and passes the user's choice to the callback. The
 * callback lives on the heap as data of the dialog: a response takes it off and runs it, while a
 * dialog that goes away with the data still attached runs it with false through the data's destroy
 * function.
 */
#include "window/linux/question_dialog.hpp"

#include <memory>
#include <utility>

#include "platform/linux/glib_owners.hpp"

namespace fendrel::window::gtk {

namespace {

using Answer = std::function<void(bool)>;

constexpr const char* kAnswerKey = "fendrel-answer";

// A dialog that goes away unanswered refuses.
void refuse_unanswered(gpointer answer) {
    const std::unique_ptr<Answer> owned(static_cast<Answer*>(answer));
    (*owned)(false);
}

void on_response(GtkDialog* dialog, gint response, gpointer) {
    // Stealing takes the data off without calling refuse_unanswered, so destroying the dialog
    // below cannot answer a second time.
    const std::unique_ptr<Answer> answer(
        static_cast<Answer*>(g_object_steal_data(G_OBJECT(dialog), kAnswerKey)));
    if (answer) {
        (*answer)(response == GTK_RESPONSE_ACCEPT);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void ask_user(GtkWindow* parent, const PermissionPrompt& prompt, Answer answer) {
    // The message is an argument of "%s", so a percent sign in it is shown as it stands.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), prompt.title.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Block", GTK_RESPONSE_REJECT, "_Allow",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    g_object_set_data_full(G_OBJECT(dialog), kAnswerKey,
                           std::make_unique<Answer>(std::move(answer)).release(),
                           &refuse_unanswered);
    platform::gtk::connect_object_signal(dialog, "response", &on_response);
    gtk_widget_show(dialog);
}

}  // namespace fendrel::window::gtk
