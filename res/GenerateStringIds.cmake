# Writes StringIds.h from the entry lines of strings.txt, so that the names in code and
# the ids in the table can never disagree.
#   cmake -DINPUT=strings.txt -DOUTPUT=StringIds.h -P GenerateStringIds.cmake
# Fails on a malformed entry line and on a repeated id or name.

cmake_minimum_required(VERSION 3.25)

if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "GenerateStringIds.cmake needs -DINPUT=... and -DOUTPUT=...")
endif()

# Entry lines carry no ';', so file(STRINGS) keeps them whole. Text lines never start
# with '@' (see the head of strings.txt).
file(STRINGS "${INPUT}" markerLines REGEX "^@")

set(constants "")
set(entries "")
set(seenIds "")
set(seenNames "")
set(count 0)
foreach(line IN LISTS markerLines)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line MATCHES "^@#")
        continue()
    endif()
    if(NOT line MATCHES "^@([0-9]+) ([A-Z][A-Za-z0-9]*)$")
        message(FATAL_ERROR "${INPUT}: malformed entry line '${line}'")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    # Leading zeros would make a second spelling of the same id.
    if(id MATCHES "^0")
        message(FATAL_ERROR "${INPUT}: id with a leading zero in '${line}'")
    endif()
    if(id IN_LIST seenIds)
        message(FATAL_ERROR "${INPUT}: id ${id} used twice (again for ${name})")
    endif()
    if(name IN_LIST seenNames)
        message(FATAL_ERROR "${INPUT}: name ${name} used twice")
    endif()
    list(APPEND seenIds "${id}")
    list(APPEND seenNames "${name}")
    string(APPEND constants "constexpr int ${name} = ${id};\n")
    string(APPEND entries "    {${id}, \"${name}\"},\n")
    math(EXPR count "${count} + 1")
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "${INPUT}: no entries")
endif()

set(content "// Generated from res/strings.txt by res/GenerateStringIds.cmake. Do not edit.
#pragma once

// Ids of the string table: pass them to loadString() (res/StringTable.h).
namespace StringId {
${constants}
struct Entry
{
    int id;
    const char *name;
};

// Every entry of the table, in file order.
inline constexpr Entry allEntries[] = {
${entries}};
} // namespace StringId
")

# Rewrite only on change, so an edited text alone does not recompile every user.
set(tmp "${OUTPUT}.tmp")
file(WRITE "${tmp}" "${content}")
file(COPY_FILE "${tmp}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp}")
