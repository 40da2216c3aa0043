/*
 * Checks the owning wrappers for GLib signals, errors and strings against a real GObject. The
 * signal tests connect a handler that records its calls, raise "notify" by hand and compare the
 * record before and after the connection ends. Emission is synchronous, so no main loop is needed
 * and results can be checked at once.
 */
#include "platform/linux/glib_owners.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fendrel::platform::gtk {
namespace {

// A plain GObject whose "notify" signal the tests raise by hand.
GObjectRef<GObject> plain_object() {
    // g_object_new returns a reference that the caller owns, so it is adopted and not added to.
    return GObjectRef<GObject>::adopt(static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr)));
}

void count_notify(GObject*, GParamSpec*, gpointer calls) {
    ++*static_cast<int*>(calls);
}

void raise_notify(GObject* object) {
    // The null stands for the signal's GParamSpec argument, which the handlers here leave unread.
    g_signal_emit_by_name(object, "notify", nullptr);
}

TEST(SignalConnection, DisconnectsWhenItsOwnerGoes) {
    const auto object = plain_object();
    int calls = 0;
    {
        const SignalConnection connection =
            connect_signal(object.get(), "notify", &count_notify, &calls);
        raise_notify(object.get());
        EXPECT_EQ(calls, 1);
    }
    // The object is still alive, so an unchanged count shows that the handler was disconnected
    // when the inner scope ended.
    raise_notify(object.get());
    EXPECT_EQ(calls, 1);
}

TEST(SignalConnection, AMovedConnectionIsDisconnectedOnceByItsNewOwner) {
    const auto object = plain_object();
    int calls = 0;
    std::vector<SignalConnection> kept;
    {
        SignalConnection first = connect_signal(object.get(), "notify", &count_notify, &calls);
        kept.push_back(std::move(first));
    }
    // The moved-from connection has been destroyed by now; a count of 1 shows that its destructor
    // left the handler connected.
    raise_notify(object.get());
    EXPECT_EQ(calls, 1);
    // Destroys the new owner, after which the signal must no longer reach the counter.
    kept.clear();
    raise_notify(object.get());
    EXPECT_EQ(calls, 1);
}

TEST(SignalConnection, OutlivesItsObjectHarmlessly) {
    int calls = 0;
    SignalConnection connection;
    {
        // The sole reference to the object ends with this scope, while the connection declared
        // outside remains.
        const auto object = plain_object();
        connection = connect_signal(object.get(), "notify", &count_notify, &calls);
    }
    // The object is finalised; disconnecting must not touch it.
    connection.disconnect();
    EXPECT_EQ(calls, 0);
}

// A listener whose handler is a member of its second base: the connection's data must point at
// that part, not at the whole object.
struct Heard {
    std::vector<GObject*> instances;
    void on_notify(GObject* instance, GParamSpec*) { instances.push_back(instance); }
};
// The vector base comes first and has data, so the Heard part normally starts at a different
// address from the whole Listener.
struct Listener : std::vector<int>, Heard {};

TEST(ConnectMember, CallsTheMemberOnItsOwnerWithTheSignalsInstance) {
    const auto object = plain_object();
    Listener listener;
    // Known contents in the first base: a handler called with the wrong address could disturb
    // them, which the last check would show.
    listener.assign({1, 2, 3});
    {
        const SignalConnection connection =
            connect_member<&Heard::on_notify>(object.get(), "notify", &listener);
        raise_notify(object.get());
    }
    // Raised again after the connection has gone, so the single recorded instance also proves the
    // disconnection.
    raise_notify(object.get());
    EXPECT_EQ(listener.instances, std::vector<GObject*>{object.get()});
    EXPECT_EQ(listener, (std::vector<int>{1, 2, 3}));
}

struct Sequence {
    std::vector<std::string> calls;
    void first(GObject*, GParamSpec*) { calls.emplace_back("first"); }
    void second(GObject*, GParamSpec*) { calls.emplace_back("second"); }
};

TEST(ConnectMember, AHandlerAfterTheObjectsRunsAfterTheOthersWhenEverConnected) {
    const auto object = plain_object();
    Sequence sequence;
    // Connected first on purpose: by order of connection "second" would run first, so the expected
    // result depends on HandlerOrder.
    const SignalConnection late = connect_member<&Sequence::second>(
        object.get(), "notify", &sequence, HandlerOrder::after_object);
    const SignalConnection early = connect_member<&Sequence::first>(
        object.get(), "notify", &sequence, HandlerOrder::before_object);
    raise_notify(object.get());
    EXPECT_EQ(sequence.calls, (std::vector<std::string>{"first", "second"}));
}

TEST(OwnedError, KeepsTheLastFailureAndNamesIt) {
    OwnedError error;
    EXPECT_FALSE(error);
    EXPECT_EQ(error.message(), "unknown error");
    g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "first");
    // GLib does not replace an error that is already set, it warns and keeps the old one. The
    // second message can therefore appear only if out() clears the first error before giving its
    // address.
    g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_FAILED, "second");
    ASSERT_TRUE(error);
    EXPECT_EQ(error.message(), "second");
    EXPECT_TRUE(g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_FAILED));
}

TEST(OwnedString, ReadsAsTextOrEmpty) {
    EXPECT_EQ(text_of(OwnedString(g_strdup("Fendrel"))), "Fendrel");
    // A null string must read as empty text, since building a std::string from a null pointer is
    // not allowed.
    EXPECT_EQ(text_of(OwnedString()), "");
}

}  // namespace
}  // namespace fendrel::platform::gtk
