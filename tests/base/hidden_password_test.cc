#include "base/hidden_password.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova {
namespace {

// Only the password goes; the user name, the rest of each address and the text around stay.
TEST(HiddenPasswordTest, ReplacesEveryPasswordInAText) {
  const struct {
    std::string text, shown;
  } rows[] = {
      {"http://user:secret@host/x", "http://user:***@host/x"},
      {"HTTPS://u:p@ss@host:8080?q", "HTTPS://u:***@host:8080?q"},
      {"http://user@host/a:b@c and http://host:80/", "http://user@host/a:b@c and http://host:80/"},
      {"for \"http://a:b@h/1\" or\r\nhttp://c:@h", "for \"http://a:***@h/1\" or\r\nhttp://c:***@h"},
      {"http://h:80\r\nhttp://u:p@h", "http://h:80\r\nhttp://u:***@h"},
  };
  for (const auto& row : rows) EXPECT_EQ(HidePasswords(row.text), row.shown) << row.text;
}

}  // namespace
}  // namespace kestrova
