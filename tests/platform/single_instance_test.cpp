// One copy at a time: the rule that decides between the administrators'
// private namespace and the Global mutex, and the Win32 claim itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/single_instance.h"

namespace {

using Made = platform::InstanceObjects::Made;

// Objects whose answers are set by the case; records which were asked for.
class FakeObjects : public platform::InstanceObjects {
 public:
  FakeObjects(Made space, Made inside, Made global) : space_(space), inside_(inside), global_(global) {}
  Made enter_admin_namespace() override { return space_; }
  Made create_namespace_mutex() override {
    asked_inside = true;
    return inside_;
  }
  Made create_global_mutex() override {
    asked_global = true;
    return global_;
  }
  bool asked_inside = false;
  bool asked_global = false;

 private:
  Made space_, inside_, global_;
};

TEST(SingleInstanceRule, TheNamespaceMutexDecidesWhereTheNamespaceCanBeEntered) {
  struct Case {
    const char* name;
    Made space, inside, global;
    bool claimed;
    bool takes_global;  // the Global mutex is made as well
  };
  const Case cases[] = {
      // A standard user's program made the Global name first: no matter.
      {"first copy, Global name squatted", Made::kNew, Made::kNew, Made::kExists, true, true},
      {"first copy, Global name free", Made::kNew, Made::kNew, Made::kNew, true, true},
      {"another copy holds the namespace's mutex", Made::kExists, Made::kExists, Made::kExists, false, false},
      {"the namespace's mutex cannot be opened", Made::kExists, Made::kFailed, Made::kNew, false, false},
      // The namespace was left by a copy that ended: its mutex went with it.
      {"namespace opened, mutex made anew", Made::kExists, Made::kNew, Made::kNew, true, true},
      // Where the namespace cannot be entered the Global name decides.
      {"no namespace, Global name free", Made::kFailed, Made::kNew, Made::kNew, true, true},
      {"no namespace, Global name held", Made::kFailed, Made::kNew, Made::kExists, false, true},
      {"no namespace, Global name unusable", Made::kFailed, Made::kNew, Made::kFailed, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObjects objects(c.space, c.inside, c.global);
    EXPECT_EQ(platform::claim_single_instance(objects), c.claimed);
    EXPECT_EQ(objects.asked_global, c.takes_global);
    EXPECT_EQ(objects.asked_inside, c.space != Made::kFailed);
  }
}

// Joining (the uninstaller's copy, started by the holder): whatever exists is
// held on to; only a deciding object that can be neither opened nor made
// refuses.
TEST(SingleInstanceRule, AJoinHoldsWhatExistsAndFailsOnlyWhereTheDecidingObjectFails) {
  struct Case {
    const char* name;
    Made space, inside, global;
    bool joined;
  };
  const Case cases[] = {
      {"holder's namespace mutex there", Made::kExists, Made::kExists, Made::kExists, true},
      {"holder gone, mutex made anew", Made::kExists, Made::kNew, Made::kNew, true},
      {"namespace mutex cannot be opened", Made::kExists, Made::kFailed, Made::kExists, false},
      {"no namespace, holder's Global name there", Made::kFailed, Made::kNew, Made::kExists, true},
      {"no namespace, Global name unusable", Made::kFailed, Made::kNew, Made::kFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObjects objects(c.space, c.inside, c.global);
    EXPECT_EQ(platform::join_single_instance(objects), c.joined);
    EXPECT_EQ(objects.asked_inside, c.space != Made::kFailed);
  }
}

platform::SingleInstanceNames test_names(const char* what) {
  const std::string base = std::string("OrvaneSingleInstanceTest-") + what + "-" + std::to_string(GetCurrentProcessId());
  return {base, "Run", "Global\\" + base};
}

// The mutexes are kept for the process: a second claim of the same names in
// it, as a second copy's would, is refused, and other names are not.
TEST(SingleInstanceClaim, ASecondClaimOfTheSameNamesIsRefused) {
  const platform::SingleInstanceNames names = test_names("twice");
  EXPECT_TRUE(platform::claim_single_instance(names));
  EXPECT_FALSE(platform::claim_single_instance(names));
  EXPECT_TRUE(platform::claim_single_instance(test_names("other")));
}

// A copy that claims holds the Global name too, so a copy that cannot enter
// the namespace (not elevated) finds it taken.
TEST(SingleInstanceClaim, AClaimHoldsTheGlobalName) {
  const platform::SingleInstanceNames names = test_names("global");
  ASSERT_TRUE(platform::claim_single_instance(names));
  HANDLE probe = CreateMutexA(nullptr, FALSE, names.global_name.c_str());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(probe);
}

// A joined claim outlives its holder: once the holder's handle is gone the
// name is still taken, so a setup started then is refused. (Under Wine the
// Global name decides; the holder here is a bare handle to it.)
TEST(SingleInstanceClaim, AJoinedClaimOutlivesItsHolder) {
  const platform::SingleInstanceNames names = test_names("joined");
  HANDLE holder = CreateMutexA(nullptr, FALSE, names.global_name.c_str());
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(platform::join_single_instance(names));
  CloseHandle(holder);
  EXPECT_FALSE(platform::claim_single_instance(names));
}

}  // namespace
