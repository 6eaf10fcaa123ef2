#pragma once
// One copy of a program at a time, machine-wide, through a named mutex that
// only administrators can make.
#include <string>

namespace platform {

// The names a claim uses. All ASCII.
struct SingleInstanceNames {
  // The private namespace (its alias prefix, and its boundary's name). Its
  // boundary is the Administrators group: only a process with that group
  // enabled (an elevated one) can create it, so no standard user can take
  // the name first.
  std::string namespace_name;
  // The mutex made inside that namespace: "<namespace_name>\<mutex_name>".
  std::string mutex_name;
  // A "Global\..." mutex: the claim itself where the namespace cannot be
  // entered, and otherwise held as a sign for such copies.
  std::string global_name;
};

// The objects a claim makes, apart from the rule that decides on them so the
// rule can be checked where the namespace calls are missing (Wine has none).
class InstanceObjects {
 public:
  enum class Made { kNew, kExists, kFailed };
  virtual ~InstanceObjects() = default;
  // Creates the private namespace (kNew) or opens it where another process
  // holds it (kExists); kFailed when it can be neither: the calls are missing
  // or the process is outside the boundary (not elevated).
  virtual Made enter_admin_namespace() = 0;
  // The mutex inside the namespace entered: kNew when this call made it,
  // kExists when it was there (the handle is kept only when joining), kFailed
  // when it could not be made or opened.
  virtual Made create_namespace_mutex() = 0;
  // The Global mutex, the same way.
  virtual Made create_global_mutex() = 0;
};

// The rule: where the namespace can be entered, its mutex alone decides (a
// Global mutex of the name that already exists is ignored: any standard user
// can make one) and the Global one is taken as well, so a copy that cannot
// enter the namespace sees this one. Where it cannot, the Global mutex
// decides, as the only one left. True when this process is the first holder.
bool claim_single_instance(InstanceObjects& objects);

// For a process that carries on the work of the claim's holder (which started
// it and is still running): takes the holder's objects as the claim does,
// keeping handles to the ones that exist, so the claim lasts until both have
// ended. True when this process now holds the claim: the objects were there
// (or, the holder having gone meanwhile, were made anew by this call); false
// when the deciding one can be neither opened nor made.
bool join_single_instance(InstanceObjects& objects);

// The claim with the Win32 objects, kept for the rest of the process (the
// system drops them when the process ends, however it ends, and nothing is
// left abandoned: the mutexes are never owned, their existence is the
// signal). False when another copy holds the name, and also when the mutex
// exists but cannot be opened or cannot be made at all: refusing is the side
// that touches nothing. A namespace that cannot be entered is traced
// (os_error.h). Call once, before the program changes anything.
bool claim_single_instance(const SingleInstanceNames& names);

// join_single_instance with the Win32 objects, kept for the rest of the
// process. Call once, before the program changes anything.
bool join_single_instance(const SingleInstanceNames& names);

}  // namespace platform
