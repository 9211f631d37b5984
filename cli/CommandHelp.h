#pragma once

#include <string>
#include <string_view>

// The texts the command prints about itself, made from the option table
// (OptionTable.h) and the exit-code table (ExitCodes.h), UTF-8.

// The synopsis lines, without a lead: "velkor-catalogue farm|pasture [SOURCE] ...".
std::string ExportSynopsis();
std::string DiffSynopsis();

// The synopsis shown with a usage error.
std::string UsageText();
// The whole help, in Chinese and English.
std::string HelpText();
// "velkor-catalogue 0.2.0.0".
std::string VersionText();

// `text`'s paragraphs (parted by an empty line), each wrapped to `width`
// columns after `indent` spaces: Chinese characters count two columns and
// a line may end after any of them, other text ends lines at spaces only.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width);
