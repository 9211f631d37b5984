#pragma once

#include <string>
#include <string_view>

#include "OptionTable.h"

// The texts the command prints about itself, made from the option table
// (OptionTable.h) and the exit-code table (ExitCodes.h), UTF-8.

// The synopsis lines, without a lead: "velkor-catalogue farm|pasture [SOURCE] ...",
// and the line of the options given alone, "velkor-catalogue --help | --version".
std::string ExportSynopsis();
std::string DiffSynopsis();
std::string AloneSynopsis();

// A form's word and operands as a usage line shows them: "diff farm|pasture OLD NEW".
std::string FormOperands(const CommandForm& form);
// An operand's heading in the help: "farm | pasture", "SOURCE".
std::string OperandHeading(const CommandOperand& operand);

// How an option's heading marks what is typed as it stands and what names a
// value: unmarked in --help; in bold and italics on the manual page.
struct HeadingStyle
{
    std::string (*literal)(std::string_view);
    std::string (*value)(std::string_view);
};
// "--output FILE, -o", in `style`, or as plain text.
std::string OptionHeading(const CommandOption& option, const HeadingStyle* style = nullptr);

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
