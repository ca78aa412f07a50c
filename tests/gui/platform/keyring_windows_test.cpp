// The keyring of the Windows build: the user's Credential Manager, through
// the real API (Wine implements it), under a name only this test uses.

#include "platform/qt_platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <wincred.h>
#endif

namespace korvana::test {
namespace {

#ifdef _WIN32
// "jürgen" in the code page, as the user name comes from the settings.
const std::string test_entry =
    "korvana-test-" + std::to_string(GetCurrentProcessId()) + "-j\xfcrgen@127.0.0.1:1";
const std::wstring test_target = L"Korvana - Verwaltung/korvana-test-" +
                                 std::to_wstring(GetCurrentProcessId()) +
                                 L"-j\u00fcrgen@127.0.0.1:1";

// The credential as Windows keeps it: its blob as UTF-16 and how it
// persists; nothing when there is none.
struct kept_credential {
    std::u16string blob;
    DWORD persist = 0;
};

std::optional<kept_credential> stored(const std::wstring& target) {
    PCREDENTIALW found = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found)) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
        return std::nullopt;
    }
    kept_credential kept{{reinterpret_cast<const char16_t*>(found->CredentialBlob),
                          found->CredentialBlobSize / sizeof(char16_t)},
                         found->Persist};
    CredFree(found);
    return kept;
}

// Whatever the test leaves on failure is removed at its end.
struct remove_at_end {
    ~remove_at_end() { CredDeleteW(test_target.c_str(), CRED_TYPE_GENERIC, 0); }
};
#endif

TEST(keyring_windows_test, the_windows_build_offers_the_credential_store) {
#ifdef _WIN32
    EXPECT_TRUE(qt_platform().keyring_available());
#else
    GTEST_SKIP() << "only the Windows build keeps passwords in the Credential Manager";
#endif
}

TEST(keyring_windows_test, a_password_is_kept_replaced_and_forgotten_without_a_trace) {
#ifdef _WIN32
    qt_platform ui;
    remove_at_end cleanup;
    ASSERT_FALSE(stored(test_target)) << "a credential of an earlier run is left";

    EXPECT_TRUE(ui.keyring_write(test_entry, "Gr\xc3\xbc\xc3\x9f"
                                             "e \xe2\x82\xac 1")); // UTF-8
    EXPECT_EQ(ui.keyring_read(test_entry), "Gr\xc3\xbc\xc3\x9f"
                                           "e \xe2\x82\xac 1");
    const std::optional<kept_credential> kept = stored(test_target);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->blob, u"Gr\u00fc\u00dfe \u20ac 1");
    EXPECT_EQ(kept->persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));

    EXPECT_TRUE(ui.keyring_write(test_entry, "neu"));
    EXPECT_EQ(ui.keyring_read(test_entry), "neu");
    EXPECT_EQ(ui.keyring_read(test_entry + "x"), std::nullopt); // another entry holds none

    ui.keyring_remove(test_entry);
    EXPECT_EQ(ui.keyring_read(test_entry), std::nullopt);
    EXPECT_FALSE(stored(test_target));
    ui.keyring_remove(test_entry); // forgetting what is not kept is harmless
#else
    GTEST_SKIP() << "only the Windows build keeps passwords in the Credential Manager";
#endif
}

} // namespace
} // namespace korvana::test
