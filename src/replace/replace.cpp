#include "replace/replace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "replace/board.h"
#include "replace/drop_limit.h"
#include "replace/generations.h"
#include "replace/lstchk_child.h"
#include "replace/replace_options.h"

namespace lstchk::replace {

namespace {

// A file of the run: its name as given, its folder and its name there.
struct Place {
  std::string given;
  Folder folder;
  std::string base;
  std::string shown;  // the folder part for messages: as given, or the real one
};

// Everything one replacement holds; the folders stay open (and the board
// locked) until it ends.
struct Replacement {
  ReplaceOptions options;
  Place listing;  // the real file: a listing that is a link has its target here
  Place named;    // the listing as named, where lstchk looks it up
  Place fresh;
  Place trash;
  FileId listingBefore;
  int freshFd = -1;
  int trashFd = -1;
  std::string listingGeneration;
  std::string trashGeneration;
  ~Replacement() {
    CloseFile(freshFd);
    CloseFile(trashFd);
  }
};

void Say(std::FILE* stream, const std::string& text) {
  std::fprintf(stream, "lstchk-replace: %s\n", text.c_str());
  std::fflush(stream);
}

// A refusal on the standard error; the listing stays as it is.
int Refuse(const Replacement& r, const std::string& why, int status = kRefused) {
  Say(stderr, why + "; " + r.options.listing + " was left as it is.");
  return status;
}

std::string FolderPart(const std::string& given) {
  const size_t slash = given.rfind('/');
  return slash == std::string::npos ? "" : given.substr(0, slash + 1);
}

bool Open(Place& place, const std::string& given, std::string* why) {
  place.given = given;
  place.shown = FolderPart(given);
  if (OpenFolderOf(given, &place.folder, &place.base, why)) return true;
  *why = given + ": " + *why;
  return false;
}

Role RoleOf(const Place& place, bool listing) {
  return Role{place.folder.device, place.folder.inode, place.base, listing};
}

// The listing, as named and as the file it is (a link followed).
bool OpenListing(Replacement& r, std::string* why) {
  const std::string& given = r.options.listing;
  if (!Open(r.named, given, why)) return false;
  const FileId named = LookAt(r.named.folder, r.named.base);
  if (named.kind == Kind::kMissing) {
    *why = given + ": no such listing";
    return false;
  }
  std::string real = given;
  if (named.kind == Kind::kLink && !RealPath(given, &real, why)) {
    *why = given + ": " + *why;
    return false;
  }
  if (!Open(r.listing, real, why)) return false;
  if (named.kind == Kind::kLink) {
    r.listing.shown = r.listing.folder.path + "/";
    Say(stdout, given + " is a link: its target " + real + " is what gets replaced, and " + given +
                    " stays a link to it.");
  }
  return true;
}

// No other name beside it differs from its own only in case (lstchk
// could take that one).
bool NoCaseTwin(const Place& place, std::string* why) {
  for (const std::string& name : AllNames(place.folder)) {
    if (name == place.base || !SameButCase(name, place.base)) continue;
    *why = place.given + ": " + name + " is beside it, the same name but for case, and " +
           "lstchk might take either; rename one of them";
    return false;
  }
  return true;
}

// An output of lstchk: missing, or a regular file.
bool OutputUsable(const Place& place, std::string* why) {
  const Kind kind = LookAt(place.folder, place.base).kind;
  if (kind == Kind::kLink)
    *why = place.given + " is a symbolic link; lstchk-replace writes no file through a link";
  else if (kind == Kind::kOther) *why = place.given + " is not a regular file";
  return why->empty() && NoCaseTwin(place, why);
}

// No file of the run has a name that another one claims.
bool NamesApart(const Replacement& r, std::string* why) {
  const Role listing = RoleOf(r.listing, true), named = RoleOf(r.named, true);
  const Role fresh = RoleOf(r.fresh, false), trash = RoleOf(r.trash, false);
  const struct {
    const Role& owner;
    const Role& name;
    const std::string& given;
    const char* role;
    const std::string& ownerGiven;
  } pairs[] = {
      {listing, fresh, r.fresh.given, "the new listing", r.options.listing},
      {named, fresh, r.fresh.given, "the new listing", r.options.listing},
      {listing, trash, r.trash.given, "the trash file", r.options.listing},
      {named, trash, r.trash.given, "the trash file", r.options.listing},
      {fresh, trash, r.trash.given, "the trash file", r.fresh.given},
      {trash, fresh, r.fresh.given, "the new listing", r.trash.given},
      {trash, listing, r.options.listing, "the listing", r.trash.given},
  };
  for (const auto& pair : pairs) {
    if (!Claims(pair.owner, pair.name)) continue;
    *why = pair.given + " cannot be " + pair.role + ": the name is " + pair.ownerGiven +
           "'s or one lstchk-replace keeps for it (a generation, .old or its temporary)";
    return false;
  }
  const std::string temporary = r.listing.base + ".old.tmp";
  if (LookAt(r.listing.folder, temporary).kind == Kind::kMissing) return true;
  *why = r.listing.shown + temporary + " is in the way (lstchk-replace makes that name); remove it";
  return false;
}

// Everything that can be seen to before lstchk runs, the board locked:
// the listing as it is now (the last look compares with it), the outputs'
// names, and the outputs made anew.
bool Prepare(Replacement& r, std::string* why) {
  r.listingBefore = LookAt(r.listing.folder, r.listing.base);
  if (r.listingBefore.kind != Kind::kRegular) {
    *why = r.options.listing + ": not a regular file";
    return false;
  }
  if (!Open(r.fresh, r.options.newListing, why) || !Open(r.trash, r.options.trash, why))
    return false;
  if (!NamesApart(r, why) || !OutputUsable(r.fresh, why) || !OutputUsable(r.trash, why) ||
      !NoCaseTwin(r.named, why))
    return false;
  if (r.fresh.folder.device != r.listing.folder.device) {
    *why = r.fresh.given + " is on another file system than " + r.listing.folder.path + "/" +
           r.listing.base + "; it cannot be renamed over it";
    return false;
  }
  r.freshFd = CreateAnew(r.fresh.folder, r.fresh.base, why);
  if (r.freshFd < 0) {
    *why = r.fresh.given + ": cannot create: " + *why;
    return false;
  }
  r.trashFd = CreateAnew(r.trash.folder, r.trash.base, why);
  if (r.trashFd >= 0) return true;
  *why = r.trash.given + ": cannot create: " + *why;
  return false;
}

// Runs lstchk; the exit status of a refusal, or nothing to go on.
std::optional<int> Check(Replacement& r) {
  const LstchkOutcome outcome =
      RunLstchk(LstchkProgram(), {"--", r.options.listing, r.options.newListing, r.options.trash});
  if (!outcome.started) return Refuse(r, "lstchk cannot be run: " + outcome.why);
  if (outcome.status != 0)
    return Refuse(r, "lstchk ended with status " + std::to_string(outcome.status), outcome.status);
  if (outcome.outputFailed)
    return Refuse(r, "standard output: lstchk's summary could not be written");
  if (outcome.countsLines.size() != 1)
    return Refuse(r, "lstchk printed no counts line (Entries checked: ...), or more than one");
  const auto counts = ParseCountsLine(outcome.countsLines.front());
  if (!counts)
    return Refuse(r, "lstchk's counts line does not add up: " + outcome.countsLines.front());
  if (auto excess = DropExcess(*counts, r.options.maxDrop); !excess.empty())
    return Refuse(r, excess, kTooManyDropped);
  return std::nullopt;
}

// Today's next generation, past every one of the day of either file.
bool NameGenerations(Replacement& r, std::string* why) {
  const std::string today = Today();
  const int number =
      std::max(NextGenerationNumber(r.listing.base, today, AllNames(r.listing.folder)),
               NextGenerationNumber(r.trash.base, today, AllNames(r.trash.folder)));
  r.listingGeneration = GenerationName(r.listing.base, today, number);
  r.trashGeneration = GenerationName(r.trash.base, today, number);
  if (LookAt(r.listing.folder, r.listingGeneration).kind == Kind::kMissing &&
      LookAt(r.trash.folder, r.trashGeneration).kind == Kind::kMissing)
    return true;
  *why = "no free name for today's generation of " + r.options.listing;
  return false;
}

// The outputs are the files made for them, the new one with the listing's
// owner and mode, and the old listing and the trash kept as generations.
std::optional<int> Keep(Replacement& r) {
  std::string why;
  for (const Place* output : {&r.fresh, &r.trash})
    if (!StillUnder(output == &r.fresh ? r.freshFd : r.trashFd, output->folder, output->base))
      return Refuse(r, output->given + " was removed or replaced while lstchk ran");
  if (!TakeOwnerAndMode(r.freshFd, r.listingBefore, &why))
    return Refuse(r, r.fresh.given + ": cannot take the listing's owner and mode: " + why);
  if (!NameGenerations(r, &why)) return Refuse(r, why);
  if (!KeepAs(r.listing.folder, r.listing.base, r.listingGeneration, &why))
    return Refuse(r, r.listing.shown + r.listingGeneration + ": cannot make it: " + why);
  if (!CopyAs(r.trash.folder, r.trash.base, r.trashGeneration, &why)) {
    std::string ignored;
    RemoveName(r.listing.folder, r.listingGeneration, &ignored);
    return Refuse(r, r.trash.shown + r.trashGeneration + ": cannot make it: " + why);
  }
  return std::nullopt;
}

// The last look and the rename; the generations just made go again when
// the listing is not put in place.
std::optional<int> PutInPlace(Replacement& r) {
  std::string why;
  // The name given must still lead to it too: a link repointed meanwhile
  // had lstchk read another file.
  const bool same = SameState(LookAt(r.listing.folder, r.listing.base), r.listingBefore) &&
                    Reaches(r.options.listing, r.listingBefore);
  if (same && RenameOver(r.fresh.folder, r.fresh.base, r.listing.folder, r.listing.base, &why))
    return std::nullopt;
  std::string ignored;
  RemoveName(r.listing.folder, r.listingGeneration, &ignored);
  RemoveName(r.trash.folder, r.trashGeneration, &ignored);
  if (!same)
    return Refuse(r,
                  r.options.listing + " changed while it was checked (written or replaced " +
                      "by another program); run again when nothing writes it",
                  kListingChanged);
  return Refuse(r, r.fresh.given + " cannot be renamed over " + r.options.listing + ": " + why);
}

void TellNotDeleted(const Place& place, const std::string& old, const std::string& why) {
  Say(stderr, place.shown + old + ": cannot delete it: " + why);
}

// LISTING.old and the generations past --keep, once the new listing is in
// place; false when one of them could not be seen to (it says why).
bool Tidy(const Replacement& r) {
  std::string why;
  bool tidy = LinkTo(r.listing.folder, r.listing.base + ".old", r.listingGeneration,
                     r.listing.base + ".old.tmp", &why);
  if (!tidy) Say(stderr, r.listing.shown + r.listing.base + ".old: cannot make it a link: " + why);
  for (const Place* place : {&r.listing, &r.trash}) {
    for (const std::string& old :
         GenerationsPastKeep(place->base, RegularFiles(place->folder), r.options.keep)) {
      if (RemoveName(place->folder, old, &why)) continue;
      TellNotDeleted(*place, old, why);
      tidy = false;
    }
  }
  return tidy;
}

int Replace(Replacement& r) {
  std::string why;
  if (!OpenListing(r, &why)) return Refuse(r, why);
  if (!LockBoard(r.listing.folder, r.options.waitSeconds))
    return Refuse(r,
                  "another lstchk-replace holds the lock of " + r.listing.folder.path +
                      " (waited " + std::to_string(r.options.waitSeconds) + " s)",
                  kBoardLocked);
  if (!Prepare(r, &why)) return Refuse(r, why);
  if (auto refused = Check(r)) return *refused;
  if (auto refused = Keep(r)) return *refused;
  if (auto refused = PutInPlace(r)) return *refused;
  const bool tidy = Tidy(r);
  Say(stdout, r.options.listing + " is the new listing; the old one is " + r.listing.shown +
                  r.listingGeneration + " (" + r.listing.base + ".old links to it); look over " +
                  r.options.trash + " (kept as " + r.trash.shown + r.trashGeneration +
                  ") for the entries dropped.");
  return tidy ? kReplaced : kReplacedButOld;
}

}  // namespace

int RunReplace(const std::vector<std::string>& args) {
  Replacement r;
  std::string fault;
  if (!ParseReplaceOptions(args, &r.options, &fault)) {
    std::fprintf(stderr, "lstchk-replace: %s\n%s\n", fault.c_str(), kReplaceUsage);
    return kRefused;
  }
  if (r.options.help) {
    // A usage text that did not arrive is no answer: say why, as lstchk does.
    errno = 0;
    std::fputs(kReplaceHelp, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kReplaced;
    std::fprintf(stderr, "lstchk-replace: standard output: cannot write: %s\n",
                 std::strerror(errno));
    return kRefused;
  }
  return Replace(r);
}

}  // namespace lstchk::replace
