// The project's own COM objects: their shared IUnknown, the generic handler object and the
// environment options.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/win32/com_object.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/environment_options.hpp"

namespace fendrel::window::webview2 {
namespace {

using Microsoft::WRL::ComPtr;

// Lives as long as the callable that holds it.
struct Sentinel {
    // Points at a flag outside the object, so the flag can still be read after the destructor has
    // run.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

// COM offers no direct way to read the count, but Release returns the new one. With two owners,
// AddRef makes it 3 and Release returns 2, leaving the object as it was. The caller must hold a
// reference, or the Release would destroy the object.
ULONG reference_count(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// An object whose interfaces form one chain, implemented by the last of them, as the stand-in
// runtime's objects are.
class Persisted final
    : public platform::win32::ComObjectOn<Persisted, IPersistStream, IPersist, IPersistStream> {
  public:
    explicit Persisted(bool* destroyed) : destroyed_(destroyed) {}
    ~Persisted() { *destroyed_ = true; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  private:
    bool* destroyed_;
};

TEST(ComObjectTest, AChainAnswersEachOfItsInterfacesWithOneIdentityAndCount) {
    bool destroyed = false;
    ComPtr<IPersistStream> object = platform::win32::make_com_object<Persisted>(&destroyed);
    const ULONG before = reference_count(object.Get());
    for (const IID& iid : {__uuidof(IUnknown), __uuidof(IPersist), __uuidof(IPersistStream)}) {
        void* answer = nullptr;
        ASSERT_EQ(object->QueryInterface(iid, &answer), S_OK);
        EXPECT_EQ(answer, object.Get());
        EXPECT_EQ(reference_count(object.Get()), before + 1);
        static_cast<IUnknown*>(answer)->Release();
    }
    void* answer = &destroyed;
    EXPECT_EQ(object->QueryInterface(__uuidof(IStream), &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(object->QueryInterface(__uuidof(IPersist), nullptr), E_POINTER);
    EXPECT_EQ(reference_count(object.Get()), before);
    object.Reset();
    EXPECT_TRUE(destroyed);
}

// The callable returns E_ABORT, which is neither success nor the error passed in, so a handler
// that made up its own result or echoed its argument would fail.
TEST(CallbackTest, ForwardsArgumentsAndResult) {
    HRESULT seen_error = S_OK;
    std::wstring seen_text;
    const auto handler =
        make_callback<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT error, LPCWSTR text) {
            seen_error = error;
            // Copies the text, since the pointer is just an argument of this call.
            seen_text = text;
            return E_ABORT;
        });
    EXPECT_EQ(handler->Invoke(E_ACCESSDENIED, L"\"done\""), E_ABORT);
    EXPECT_EQ(seen_error, E_ACCESSDENIED);
    EXPECT_EQ(seen_text, L"\"done\"");
}

// A callable may return nothing, which counts as S_OK. An exception must not cross the COM
// boundary, so Invoke turns it into E_FAIL.
TEST(CallbackTest, VoidCallableReportsSuccessAndThrowingOneReportsFailure) {
    int calls = 0;
    const auto quiet =
        make_callback<ICoreWebView2FocusChangedEventHandler>([&](auto*, IUnknown*) { ++calls; });
    EXPECT_EQ(quiet->Invoke(nullptr, nullptr), S_OK);
    EXPECT_EQ(calls, 1);

    // The return type is spelled out because a lambda that only throws would be deduced as void.
    const auto throwing = make_callback<ICoreWebView2FocusChangedEventHandler>(
        [](ICoreWebView2Controller*, IUnknown*) -> HRESULT { throw std::runtime_error("no"); });
    EXPECT_EQ(throwing->Invoke(nullptr, nullptr), E_FAIL);
}

// Goes from the handler to IUnknown and back, then asks for another handler interface, which must
// be refused even though both are event handlers.
TEST(CallbackTest, AnswersOnlyItsOwnInterfaces) {
    const auto handler =
        make_callback<ICoreWebView2NavigationStartingEventHandler>([](auto*, auto*) {});
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(handler.As(&unknown), S_OK);
    EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(handler.Get()));
    ComPtr<ICoreWebView2NavigationStartingEventHandler> same;
    EXPECT_EQ(unknown.As(&same), S_OK);
    ComPtr<ICoreWebView2ContentLoadingEventHandler> other;
    EXPECT_EQ(unknown.As(&other), E_NOINTERFACE);
    // The interface is supported here, so the null out-pointer is what causes the error.
    EXPECT_EQ(handler->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);
}

TEST(CallbackTest, LastReleaseDestroysTheCallable) {
    bool destroyed = false;
    // Held through a unique_ptr so that moving the callable into the handler moves just the
    // pointer. A Sentinel captured by value would set the flag as soon as a moved-from copy was
    // destroyed.
    auto sentinel = std::make_unique<Sentinel>(&destroyed);
    // A move-only callable.
    auto handler = make_callback<ICoreWebView2DocumentTitleChangedEventHandler>(
        [owned = std::move(sentinel)](ICoreWebView2*, IUnknown*) {});
    ComPtr<ICoreWebView2DocumentTitleChangedEventHandler> second = handler;
    // One reference for handler and one for second; the callable must survive the first Reset and
    // go with the second.
    EXPECT_EQ(reference_count(handler.Get()), 2u);
    handler.Reset();
    EXPECT_FALSE(destroyed);
    second.Reset();
    EXPECT_TRUE(destroyed);
}

// Calls any string getter of the options through a member pointer. An unset string must come back
// as an empty string, not as a null pointer.
std::wstring read_string(
    HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*),
    ICoreWebView2EnvironmentOptions* options) {
    platform::win32::CoTaskMemOutString text;
    EXPECT_EQ((options->*getter)(text.put()), S_OK);
    EXPECT_NE(text.get(), nullptr);
    // Makes a copy, because the view refers to memory held by text, which ends with this function.
    return std::wstring(text.view());
}

template <class Interface>
bool read_flag(HRESULT (STDMETHODCALLTYPE Interface::*getter)(BOOL*), Interface* options) {
    // Neither TRUE (1) nor FALSE (0), so a getter that reports S_OK without writing fails the
    // check below.
    BOOL value = 2;
    EXPECT_EQ((options->*getter)(&value), S_OK);
    EXPECT_TRUE(value == TRUE || value == FALSE);
    return value == TRUE;
}

class EnvironmentOptionsTest : public ::testing::Test {
  protected:
    template <class Interface>
    ComPtr<Interface> as() {
        // QueryInterface adds a reference, which the returned ComPtr owns. Where callers write
        // as<...>().Get(), that temporary lasts until the end of the full expression, long enough
        // for the call it is passed to.
        ComPtr<Interface> typed;
        EXPECT_EQ(options->QueryInterface(IID_PPV_ARGS(&typed)), S_OK);
        return typed;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with fresh options and
    // nothing put by one is seen by another.
    ComPtr<ICoreWebView2EnvironmentOptions> options =
        platform::win32::make_com_object<EnvironmentOptions>();
};

TEST_F(EnvironmentOptionsTest, StartsWithTheDefaults) {
    using Options = ICoreWebView2EnvironmentOptions;
    EXPECT_EQ(read_string(&Options::get_AdditionalBrowserArguments, options.Get()), L"");
    EXPECT_EQ(read_string(&Options::get_Language, options.Get()), L"");
    EXPECT_EQ(read_string(&Options::get_TargetCompatibleBrowserVersion, options.Get()),
              L"144.0.3719.77");
    EXPECT_FALSE(read_flag(&Options::get_AllowSingleSignOnUsingOSPrimaryAccount, options.Get()));
    EXPECT_FALSE(read_flag(&ICoreWebView2EnvironmentOptions2::get_ExclusiveUserDataFolderAccess,
                           as<ICoreWebView2EnvironmentOptions2>().Get()));
    EXPECT_FALSE(read_flag(&ICoreWebView2EnvironmentOptions3::get_IsCustomCrashReportingEnabled,
                           as<ICoreWebView2EnvironmentOptions3>().Get()));
    // Tracking prevention is the one flag in this test that starts as on.
    EXPECT_TRUE(read_flag(&ICoreWebView2EnvironmentOptions5::get_EnableTrackingPrevention,
                          as<ICoreWebView2EnvironmentOptions5>().Get()));
    EXPECT_FALSE(read_flag(&ICoreWebView2EnvironmentOptions6::get_AreBrowserExtensionsEnabled,
                           as<ICoreWebView2EnvironmentOptions6>().Get()));

    // Starts at a wrong value so that an unwritten count is noticed. Having no registrations is a
    // success with count 0 and a null array.
    UINT32 count = 7;
    ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
    EXPECT_EQ(as<ICoreWebView2EnvironmentOptions4>()->GetCustomSchemeRegistrations(&count,
                                                                                   &registrations),
              S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(registrations, nullptr);

    const auto options7 = as<ICoreWebView2EnvironmentOptions7>();
    // Set to the opposite of the expected default, so the getter has to write it. The channels and
    // scroll bar style below start from wrong values for the same reason.
    COREWEBVIEW2_CHANNEL_SEARCH_KIND kind = COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE;
    EXPECT_EQ(options7->get_ChannelSearchKind(&kind), S_OK);
    EXPECT_EQ(kind, COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE);
    COREWEBVIEW2_RELEASE_CHANNELS channels = COREWEBVIEW2_RELEASE_CHANNELS_NONE;
    EXPECT_EQ(options7->get_ReleaseChannels(&channels), S_OK);
    // The default is the combination of the four channel flags, not an empty mask.
    EXPECT_EQ(channels, COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
                            COREWEBVIEW2_RELEASE_CHANNELS_DEV |
                            COREWEBVIEW2_RELEASE_CHANNELS_CANARY);

    COREWEBVIEW2_SCROLLBAR_STYLE style = COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY;
    EXPECT_EQ(as<ICoreWebView2EnvironmentOptions8>()->get_ScrollBarStyle(&style), S_OK);
    EXPECT_EQ(style, COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT);
}

// COM requires a query for IUnknown to give the same pointer whichever interface is asked; clients
// compare those pointers to tell whether two interfaces belong to one object.
TEST_F(EnvironmentOptionsTest, EveryInterfaceSharesOneIdentityAndCount) {
    ComPtr<IUnknown> identity;
    ASSERT_EQ(options.As(&identity), S_OK);
    const auto identity_of = [](IUnknown* object) {
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(object->QueryInterface(IID_PPV_ARGS(&unknown)), S_OK);
        // The reference is released on return, so the pointer is good for comparison only; options
        // keeps the object alive meanwhile.
        return unknown.Get();
    };
    EXPECT_EQ(identity_of(as<ICoreWebView2EnvironmentOptions2>().Get()), identity.Get());
    EXPECT_EQ(identity_of(as<ICoreWebView2EnvironmentOptions4>().Get()), identity.Get());
    EXPECT_EQ(identity_of(as<ICoreWebView2EnvironmentOptions8>().Get()), identity.Get());

    // Already includes the references held by options and identity, which is why the checks below
    // are relative to it.
    const ULONG before = reference_count(options.Get());
    {
        // Taken through one interface and seen through another: a separate count for each
        // interface would leave the number unchanged.
        const auto options6 = as<ICoreWebView2EnvironmentOptions6>();
        EXPECT_EQ(reference_count(options.Get()), before + 1);
    }
    EXPECT_EQ(reference_count(options.Get()), before);

    ComPtr<ICoreWebView2Environment> not_options;
    EXPECT_EQ(options.As(&not_options), E_NOINTERFACE);
}

TEST_F(EnvironmentOptionsTest, StoresWhatIsPut) {
    using Options = ICoreWebView2EnvironmentOptions;
    EXPECT_EQ(options->put_AdditionalBrowserArguments(L"--mute-audio"), S_OK);
    EXPECT_EQ(options->put_Language(L"de-DE"), S_OK);
    EXPECT_EQ(options->put_TargetCompatibleBrowserVersion(L"120.0.0.0"), S_OK);
    // Any nonzero BOOL means true, but read_flag accepts just TRUE or FALSE, so the 5 must be
    // normalised to 1.
    EXPECT_EQ(options->put_AllowSingleSignOnUsingOSPrimaryAccount(5), S_OK);
    EXPECT_EQ(read_string(&Options::get_AdditionalBrowserArguments, options.Get()),
              L"--mute-audio");
    EXPECT_EQ(read_string(&Options::get_Language, options.Get()), L"de-DE");
    EXPECT_EQ(read_string(&Options::get_TargetCompatibleBrowserVersion, options.Get()),
              L"120.0.0.0");
    EXPECT_TRUE(read_flag(&Options::get_AllowSingleSignOnUsingOSPrimaryAccount, options.Get()));

    // Null is accepted and clears the de-DE stored above, going back to the empty default.
    EXPECT_EQ(options->put_Language(nullptr), S_OK);
    EXPECT_EQ(read_string(&Options::get_Language, options.Get()), L"");

    const auto options6 = as<ICoreWebView2EnvironmentOptions6>();
    EXPECT_EQ(options6->put_AreBrowserExtensionsEnabled(TRUE), S_OK);
    EXPECT_TRUE(read_flag(&ICoreWebView2EnvironmentOptions6::get_AreBrowserExtensionsEnabled,
                          options6.Get()));

    const auto options8 = as<ICoreWebView2EnvironmentOptions8>();
    EXPECT_EQ(options8->put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY), S_OK);
    COREWEBVIEW2_SCROLLBAR_STYLE style{};
    EXPECT_EQ(options8->get_ScrollBarStyle(&style), S_OK);
    EXPECT_EQ(style, COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY);
}

// A refused call returns an error code: E_POINTER for a null out-pointer, E_INVALIDARG for a value
// outside the enum or an inconsistent argument.
TEST_F(EnvironmentOptionsTest, RefusesBadPointersAndUnknownValues) {
    EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
    EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(nullptr), E_POINTER);
    const auto options7 = as<ICoreWebView2EnvironmentOptions7>();
    EXPECT_EQ(options7->put_ChannelSearchKind(static_cast<COREWEBVIEW2_CHANNEL_SEARCH_KIND>(2)),
              E_INVALIDARG);
    // 16 is a bit beyond the four channel flags, so the mask is refused; an empty mask, tried
    // next, is accepted.
    EXPECT_EQ(options7->put_ReleaseChannels(static_cast<COREWEBVIEW2_RELEASE_CHANNELS>(16)),
              E_INVALIDARG);
    EXPECT_EQ(options7->put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS_NONE), S_OK);
    EXPECT_EQ(as<ICoreWebView2EnvironmentOptions8>()->put_ScrollBarStyle(
                  static_cast<COREWEBVIEW2_SCROLLBAR_STYLE>(9)),
              E_INVALIDARG);
    // A count of 1 promises an element that a null array cannot supply. Null with a count of 0 is
    // valid and is used below to clear the list.
    EXPECT_EQ(as<ICoreWebView2EnvironmentOptions4>()->SetCustomSchemeRegistrations(1, nullptr),
              E_INVALIDARG);
}

// Follows one registration's count: 1 for the local ComPtr, 2 once the options store it, 3 while
// the caller holds the result of the getter, 2 after its release and 1 when the list is cleared.
TEST_F(EnvironmentOptionsTest, HandsOutReferencesToItsSchemeRegistrations) {
    const auto registration = platform::win32::make_com_object<CustomSchemeRegistration>(L"sorel");
    ICoreWebView2CustomSchemeRegistration* given[] = {registration.Get()};
    const auto options4 = as<ICoreWebView2EnvironmentOptions4>();
    ASSERT_EQ(options4->SetCustomSchemeRegistrations(1, given), S_OK);
    EXPECT_EQ(reference_count(registration.Get()), 2u);

    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** read = nullptr;
    ASSERT_EQ(options4->GetCustomSchemeRegistrations(&count, &read), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(read[0], registration.Get());
    EXPECT_EQ(reference_count(registration.Get()), 3u);  // the caller's reference
    // The caller owns both the references and the array: the elements are released first, since
    // freeing the array does not release them.
    read[0]->Release();
    CoTaskMemFree(read);

    // Replacing the list with an empty one must drop the stored reference, or the registration
    // would outlive its last user.
    ASSERT_EQ(options4->SetCustomSchemeRegistrations(0, nullptr), S_OK);
    EXPECT_EQ(reference_count(registration.Get()), 1u);
}

TEST(CustomSchemeRegistrationTest, KeepsNameOriginsAndFlags) {
    const auto registration = platform::win32::make_com_object<CustomSchemeRegistration>(L"sorel");
    platform::win32::CoTaskMemOutString name;
    ASSERT_EQ(registration->get_SchemeName(name.put()), S_OK);
    EXPECT_EQ(name.view(), L"sorel");

    // The origins are read back as separate allocations, so the caller's array need not live on.
    LPCWSTR origins[] = {L"https://a.example", L"https://b.example"};
    ASSERT_EQ(registration->SetAllowedOrigins(2, origins), S_OK);
    UINT32 count = 0;
    LPWSTR* read = nullptr;
    ASSERT_EQ(registration->GetAllowedOrigins(&count, &read), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(read[0], L"https://a.example");
    EXPECT_STREQ(read[1], L"https://b.example");
    EXPECT_NE(read[0], origins[0]);  // copies the caller owns
    // Each string is its own allocation, and the array holding their pointers must go last.
    CoTaskMemFree(read[0]);
    CoTaskMemFree(read[1]);
    CoTaskMemFree(read);

    // The null comes second, so checking just the first element would not be enough to refuse the
    // list.
    LPCWSTR with_null[] = {L"https://a.example", nullptr};
    EXPECT_EQ(registration->SetAllowedOrigins(2, with_null), E_INVALIDARG);

    // Starts as TRUE so that the default FALSE must really be written; the next getter then has to
    // change it back to TRUE.
    BOOL flag = TRUE;
    EXPECT_EQ(registration->get_TreatAsSecure(&flag), S_OK);
    EXPECT_EQ(flag, FALSE);
    EXPECT_EQ(registration->put_HasAuthorityComponent(TRUE), S_OK);
    EXPECT_EQ(registration->get_HasAuthorityComponent(&flag), S_OK);
    EXPECT_EQ(flag, TRUE);
}

}  // namespace
}  // namespace fendrel::window::webview2
