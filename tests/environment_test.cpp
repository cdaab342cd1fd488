#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child.h"

namespace {

// The entries of `env` that set `name`.
std::vector<std::string> EntriesOf(const std::vector<std::string>& env, const std::string& name) {
  std::vector<std::string> found;
  std::copy_if(env.begin(), env.end(), std::back_inserter(found),
               [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
  return found;
}

// An override takes the place of the entry of its name, wherever that stands, and only of that
// name: a variable whose name begins with another's is left alone. One of a new name is added.
TEST(Environment, AnOverrideTakesThePlaceOfTheEntryOfItsName) {
  const std::vector<std::string> env =
      WithOverrides({"HOME=/home/someone", "HOMER=simpson", "PATH=/bin", "EMPTY="},
                    {"HOME=/tmp/own", "EMPTY=now", "LANG=C.UTF-8"});
  EXPECT_EQ(env, (std::vector<std::string>{"HOME=/tmp/own", "HOMER=simpson", "PATH=/bin",
                                           "EMPTY=now", "LANG=C.UTF-8"}));
}

// A start drops every entry whose name begins with it, and only those: "WINE" takes WINEPREFIX
// and WINE itself but not XWINE, whose name holds it further on; "TMPDIR=" takes TMPDIR alone,
// not TMPDIRS; an entry the starts do not name stays where it stood.
TEST(Environment, WithoutDropsTheEntriesThatBeginWithAStart) {
  const std::vector<std::string> env = {"WINEPREFIX=/p", "XWINE=x",      "WINE=/usr/bin/wine",
                                        "TMPDIR=/tmp",   "TMPDIRS=a:b",  "XDG_RUNTIME_DIR=/run",
                                        "XDG=flat",      "PATH=/bin:/x", "WINEDEBUG="};
  const struct {
    const char* name;
    std::vector<std::string> starts;
    std::vector<std::string> kept;
  } cases[] = {
      {"no starts", {}, env},
      {"a prefix of names",
       {"WINE"},
       {"XWINE=x", "TMPDIR=/tmp", "TMPDIRS=a:b", "XDG_RUNTIME_DIR=/run", "XDG=flat",
        "PATH=/bin:/x"}},
      {"an exact name",
       {"TMPDIR="},
       {"WINEPREFIX=/p", "XWINE=x", "WINE=/usr/bin/wine", "TMPDIRS=a:b", "XDG_RUNTIME_DIR=/run",
        "XDG=flat", "PATH=/bin:/x", "WINEDEBUG="}},
      {"several starts",
       {"XDG_", "PATH=", "WINEDEBUG="},
       {"WINEPREFIX=/p", "XWINE=x", "WINE=/usr/bin/wine", "TMPDIR=/tmp", "TMPDIRS=a:b",
        "XDG=flat"}},
      {"a start that names nothing here", {"HOME="}, env},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Without(env, c.starts), c.kept);
  }
}

// In the test's own environment, each override is the one entry of its name: one of a name the
// test has is not shadowed by the test's own, which getenv would find first.
TEST(Environment, ACleanEnvironmentHoldsEachOverrideOnce) {
  setenv("OVALITH_ENVIRONMENT_TEST", "the test's", 1);
  const std::vector<std::string> env =
      CleanEnvironment({"OVALITH_ENVIRONMENT_TEST=overridden", "SDL_RENDER_DRIVER=software"});
  unsetenv("OVALITH_ENVIRONMENT_TEST");
  EXPECT_EQ(EntriesOf(env, "OVALITH_ENVIRONMENT_TEST"),
            std::vector<std::string>{"OVALITH_ENVIRONMENT_TEST=overridden"});
  EXPECT_EQ(EntriesOf(env, "SDL_RENDER_DRIVER"),
            std::vector<std::string>{"SDL_RENDER_DRIVER=software"});
}

}  // namespace
