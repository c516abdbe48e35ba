# Script mode: writes OUTPUT, a C++ source that holds every file of INPUTS as a string,
# found by its file name through ReportFile(). INPUTS separates the files by "|".
include(${CMAKE_CURRENT_LIST_DIR}/../../data/RawStringLiterals.cmake)
string(REPLACE "|" ";" INPUTS "${INPUTS}")
raw_string_literals(stairhop_report kFile literals entries count ${INPUTS})
set(out "// Generated at build time from app/report and tools/report/vendor; edit those files.\n")
string(APPEND out "#include \"app/report/ReportFiles.h\"\n\n#include <utility>\n\nnamespace {\n${literals}\n")
string(APPEND out "constexpr std::pair<std::string_view, std::string_view> kFiles[] = {\n${entries}};\n}  // namespace\n\n")
string(APPEND out "std::string_view ReportFile(std::string_view name) {\n")
string(APPEND out "    for (const auto& [fileName, text] : kFiles)\n        if (fileName == name) return text;\n    return {};\n}\n")
file(WRITE ${OUTPUT} "${out}")
