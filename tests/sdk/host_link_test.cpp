/*
 * Checks how request_medium_name asks the host for the name of a new medium: what the host sees,
 * and which answers count as no name.
 */
#include <gtest/gtest.h>

#include <string>

#include "sdk/host_link.hpp"

namespace plena::sdk {
namespace {

struct NamingHost {
  bool answer = true;
  const char* name = "nuevo [0001].dsk";
  plena_media_kind kind_seen = 99;
  std::string extension_seen;
  int calls = 0;

  static bool callback(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<NamingHost*>(user);
    ++self.calls;
    if (request != PLENA_HOST_MEDIUM_NAME) {
      return false;
    }
    auto& ask = *static_cast<plena_medium_name_request*>(payload);
    // The name must arrive null, so that a host which returns true without setting it is not
    // mistaken for one that gave a name.
    EXPECT_EQ(ask.name, nullptr);
    self.kind_seen = ask.kind;
    self.extension_seen = ask.extension;
    ask.name = self.name;
    return self.answer;
  }
};

TEST(RequestMediumName, CopiesTheNameTheHostGives) {
  NamingHost host;
  const HostLink link{&NamingHost::callback, &host};
  // The view covers three letters with more text right behind them. Passing its raw pointer as a C
  // string would show the host "dsk-and-more".
  const std::string extension = "dsk-and-more";
  EXPECT_EQ(request_medium_name(link, PLENA_MEDIA_DISK, std::string_view(extension).substr(0, 3)), "nuevo [0001].dsk");
  EXPECT_EQ(host.kind_seen, PLENA_MEDIA_DISK);
  EXPECT_EQ(host.extension_seen, "dsk");
}

TEST(RequestMediumName, NothingWithoutAnAnswer) {
  EXPECT_EQ(request_medium_name(HostLink{}, PLENA_MEDIA_TAPE, "tap"), std::nullopt);

  NamingHost refusing;
  // This host still fills in a name but returns false, so the return value decides and the name is
  // dropped.
  refusing.answer = false;
  EXPECT_EQ(request_medium_name({&NamingHost::callback, &refusing}, PLENA_MEDIA_TAPE, "tap"), std::nullopt);
  EXPECT_EQ(refusing.calls, 1);

  NamingHost nameless;
  nameless.name = nullptr;
  EXPECT_EQ(request_medium_name({&NamingHost::callback, &nameless}, PLENA_MEDIA_TAPE, "tap"), std::nullopt);
}

}  // namespace
}  // namespace plena::sdk
