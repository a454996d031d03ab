// What the host learns before and while it loads the module: the property list, the one
// export, the declarations of global and parameter setup, and the answer to selectors the
// effect does not handle.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "minihost/file_bytes.h"
#include "minihost/module_file.h"
#include "minihost/world.h"
#include "validate/check.h"
#include "validate/command_judge.h"
#include "validate/guarded.h"
#include "validate/module_exports.h"
#include "validate/scene.h"
#include "validate/unknown_selectors.h"

namespace boxwander::validate {
namespace {

using minihost::CommandResult;
using minihost::FourCC;
using minihost::PropertyList;

// Any exception from reading the list becomes one failure and an empty result, so callers just
// return. Three checks call this, so an unreadable list is reported by each of them.
std::optional<PropertyList> ReadList(CheckContext& ctx) {
  try {
    return minihost::ReadPropertyList(ctx.modulePath());
  } catch (const std::exception& e) {
    ctx.fail("property list", "a property list the host can read", e.what());
    return std::nullopt;
  }
}

void PropertyListWellFormed(CheckContext& ctx) {
  const std::optional<PropertyList> list = ReadList(ctx);
  if (!list) {
    return;
  }
  // Both numbers must match exactly: resource version 1 with list version 2 fails with "it has 1
  // and 2".
  if (list->resourceVersion != 1 || list->listVersion != 0) {
    ctx.fail("property list", "resource version 1 and list version 0",
             "it has " + std::to_string(list->resourceVersion) + " and " +
                 std::to_string(list->listVersion));
  }
  // A missing "kind" gives an empty optional, which compares unequal to eFKT, so it is reported as
  // "it is missing".
  const std::optional<std::uint32_t> kind = list->word32(FourCC("kind"));
  if (kind != FourCC("eFKT")) {
    ctx.fail("property \"kind\"", "the effect kind eFKT",
             kind ? "it is " + minihost::FourCCText(*kind) : std::string("it is missing"));
  }
  // Each property the host reads, in the shape it reads it.
  struct Shape {
    const char* key;
    const char* shape;
    // Says whether property k holds data of the expected shape; the string shapes also require it
    // to be non-empty.
    bool (*present)(const PropertyList&, std::uint32_t);
  };
  // An empty string counts as not present; because find still locates the property, the failure
  // then reads "its data has another shape".
  const auto pascal = [](const PropertyList& l, std::uint32_t k) {
    return l.pascalString(k).has_value() && !l.pascalString(k)->empty();
  };
  const auto text = [](const PropertyList& l, std::uint32_t k) {
    return l.cString(k).has_value() && !l.cString(k)->empty();
  };
  const auto word32 = [](const PropertyList& l, std::uint32_t k) {
    return l.word32(k).has_value();
  };
  const auto word16 = [](const PropertyList& l, std::uint32_t k) {
    return l.word16(k).has_value();
  };
  const Shape shapes[] = {
      {"name", "a Pascal string", pascal},  {"catg", "a Pascal string", pascal},
      {"wx86", "a code entry name", text},  {"ePVR", "a 32-bit version", word32},
      {"eSVR", "a 32-bit version", word32}, {"eVER", "a 32-bit version", word32},
      {"eINF", "16-bit flags", word16},     {"eGLO", "32-bit flags", word32},
      {"eGL2", "32-bit flags", word32},     {"eMNA", "a Pascal string", pascal},
  };
  for (const Shape& s : shapes) {
    // Copying four characters into a zeroed five-byte buffer hands FourCC exactly four characters
    // and a terminator.
    char key[5] = {};
    std::memcpy(key, s.key, 4);
    if (!s.present(*list, FourCC(key))) {
      ctx.fail(std::string("property \"") + s.key + "\"", s.shape,
               list->find(FourCC(key)) != nullptr ? "its data has another shape" : "it is missing");
    }
  }
}

// Stops at the first setup that does not answer 0, because the comparisons after it read that
// setup's answer. Parameter setup is sent only after global setup succeeded.
void DeclarationsAgree(CheckContext& ctx) {
  const std::optional<PropertyList> list = ReadList(ctx);
  if (!list) {
    return;
  }
  Host host(ctx.modulePath());
  const CommandResult global = host.globalSetup();
  if (global.err != PF_Err_NONE) {
    ctx.fail("global setup", "code 0", "the module answered " + DescribeAnswer(global));
    return;
  }
  struct Word {
    const char* key;
    const char* what;
    std::uint32_t declared;
  };
  const Word words[] = {
      {"eVER", "my_version", global.myVersion},
      {"eGLO", "out_flags", static_cast<std::uint32_t>(global.outFlags)},
      {"eGL2", "out_flags2", static_cast<std::uint32_t>(global.outFlags2)},
  };
  for (const Word& w : words) {
    char key[5] = {};
    std::memcpy(key, w.key, 4);
    const std::optional<std::uint32_t> listed = list->word32(FourCC(key));
    // An absent property is skipped here; the load-property-list check already fails when eVER,
    // eGLO or eGL2 is missing.
    if (listed && *listed != w.declared) {
      ctx.fail(std::string("global setup's ") + w.what,
               minihost::HexText(*listed) + ", as the property's \"" + w.key + "\" says",
               "it declared " + minihost::HexText(w.declared));
    }
  }
  const CommandResult params = host.paramsSetup();
  if (params.err != PF_Err_NONE) {
    ctx.fail("parameter setup", "code 0", "the module answered " + DescribeAnswer(params));
    return;
  }
  // num_params must also count the input layer: a module that added 3 controls has to declare 4.
  const std::int32_t added = host.params().count();
  if (params.numParams != added + 1) {
    ctx.fail("parameter setup's num_params",
             std::to_string(added + 1) + ": the " + std::to_string(added) +
                 " parameters it added and the layer",
             "it declared " + std::to_string(params.numParams));
  }
}

void OneExport(CheckContext& ctx) {
  std::vector<std::string> names;
  try {
    names = ExportedNames(minihost::ReadFileBytes(ctx.modulePath()));
  } catch (const std::exception& e) {
    ctx.fail("module file", "a module file whose exports can be read", e.what());
    return;
  }
  // If the list cannot be read, ReadList records that failure and this check still demands exactly
  // one export, without naming it.
  const std::optional<PropertyList> list = ReadList(ctx);
  const std::optional<std::string> entry =
      list ? list->cString(FourCC("wx86")) : std::optional<std::string>();
  // Joins the names for the message, e.g. "A, B".
  std::string all;
  for (const std::string& n : names) {
    all += (all.empty() ? "" : ", ") + n;
  }
  const std::string expected =
      "exactly one export" + (entry ? ", " + *entry + " as the property list names it" : "");
  // Fails on zero or several exports, or when the single name differs from the list's entry:
  // exporting only "Main" while wx86 names "EffectMain" fails with "it exports Main".
  if (names.size() != 1 || (entry && names.front() != *entry)) {
    ctx.fail("module exports", expected,
             names.empty() ? "it exports nothing" : "it exports " + all);
  }
}

// Each answered 0 with out-data and the output buffer left as the host gave them, on a
// module only loaded and on one set up.
void UnknownSelectors(CheckContext& ctx) {
  // Distinctive values in out-data, so any write by the module shows up as a difference from what
  // the host passed in.
  minihost::CommandStart start;
  start.outData.my_version = 0x01020304;
  start.outData.out_flags = 0x5A5A5A5A;
  start.outData.out_flags2 = 0x1234;
  start.outData.num_params = 99;
  std::strcpy(start.outData.return_msg, "as the host left it");
  const World marked = MarkedWorld(PixelFormat::k8, 8, 4);
  const auto send = [&](Host& host, const char* when) {
    for (const PF_Cmd cmd : kUnknownSelectors) {
      // Each selector gets a fresh copy of the marked picture, so a write under one selector is
      // not carried into the next comparison.
      World output = marked;
      start.output = &output;
      const CommandResult r = host.command(cmd, nullptr, start);
      const std::string where = "selector " + std::to_string(cmd) + " " + when;
      if (r.err != PF_Err_NONE) {
        ctx.fail(where, "code 0", "the module answered code " + std::to_string(r.err));
      }
      // Beyond the values the host set, the module must also hand back null global and sequence
      // data.
      if (r.myVersion != start.outData.my_version || r.outFlags != start.outData.out_flags ||
          r.outFlags2 != start.outData.out_flags2 || r.numParams != start.outData.num_params ||
          r.message != start.outData.return_msg || r.globalData != nullptr ||
          r.sequenceData != nullptr) {
        ctx.fail(where, "out-data as the host gave it", "the module wrote into it");
      }
      if (const auto diff = minihost::FirstDifference(output, marked)) {
        ctx.fail(where, "the output buffer untouched", "it was written: " + *diff);
      }
    }
  };
  {
    Host loaded(ctx.modulePath());
    send(loaded, "on a module only loaded");
  }
  const auto ready = ReadyHost(ctx.modulePath());
  send(*ready, "on a set-up instance");
}

}  // namespace

// Each entry gives an id, a description, two numbers and the check function, which is wrapped by
// Guarded.
std::vector<Check> LoadingChecks() {
  return {
      {"load-property-list",
       "The property list is present and decodes, with the effect kind and every property the "
       "host reads in its shape.",
       1, 10, Guarded(PropertyListWellFormed)},
      {"load-declarations-agree",
       "Global setup declares the version and flags the property list states, and parameter "
       "setup's count is the parameters it added and the layer.",
       1, 10, Guarded(DeclarationsAgree)},
      {"load-one-export",
       "The module exports exactly one name, the code entry of its property list.", 1, 10,
       Guarded(OneExport)},
      {"load-unknown-selector",
       "Selectors the effect does not handle are answered with 0 and leave out-data and the "
       "output untouched.",
       1, 10, Guarded(UnknownSelectors)},
  };
}

}  // namespace boxwander::validate
