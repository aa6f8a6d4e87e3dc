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
      {"HTTPS://u:p%40ss@host:8080?q#f", "HTTPS://u:***@host:8080?q#f"},
      {"http://u:p@ss@host", "http://u:***@host"},
      {"http://u:@host", "http://u:***@host"},
      {"http://user@host/a:b@c", "http://user@host/a:b@c"},
      {"http://host:8080/", "http://host:8080/"},
      {"for \"http://a:b@h/1\" and \"http://c:d@h/2\".",
       "for \"http://a:***@h/1\" and \"http://c:***@h/2\"."},
      {"http://a:b@h\r\nServer not responding", "http://a:***@h\r\nServer not responding"},
      {"no address: at all", "no address: at all"},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(HidePasswords(row.text), row.shown) << row.text;
}

}  // namespace
}  // namespace kestrova
