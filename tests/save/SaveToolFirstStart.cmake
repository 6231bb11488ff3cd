# Runs duskrun-save init and decode on a scratch data folder and checks what they say.
# Arguments: TOOL, SCRATCH, FIXTURES, KEY (the MD5 of the build's password, in hex),
# OPENSSL and BASE64 (both may be empty).
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

function(run_tool expected_rc)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "duskrun-save ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(tool_out "${out}" PARENT_SCOPE)
  set(tool_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_same actual expected_file what)
  file(READ "${expected_file}" expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what} differs from ${expected_file}:\n${actual}")
  endif()
endfunction()

run_tool(0 --data-dir "${SCRATCH}/data" init)
run_tool(0 --data-dir "${SCRATCH}/data" decode)
expect_same("${tool_out}" "${FIXTURES}/first-start.json" "decode after init")

# The environment names the data folder when the command line does not.
set(ENV{DUSKRUN_DATA_DIR} "${SCRATCH}/data")
run_tool(0 decode)
expect_same("${tool_out}" "${FIXTURES}/first-start.json" "decode with DUSKRUN_DATA_DIR")
unset(ENV{DUSKRUN_DATA_DIR})

set(save "${SCRATCH}/data/IDoc@12/save.bin")
if(OPENSSL AND BASE64)
  execute_process(COMMAND "${BASE64}" -d "${save}"
                  COMMAND "${OPENSSL}" enc -d -des-ede -K ${KEY} -nosalt
                  RESULT_VARIABLE rc OUTPUT_VARIABLE plain ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl cannot read the save: ${err}")
  endif()
  expect_same("${plain}" "${FIXTURES}/first-start.min.json" "the save deciphered by openssl")
else()
  message(STATUS "openssl or base64 not found; the command-line check is skipped")
endif()

# encode takes the pretty document back to the same file.
run_tool(0 --data-dir "${SCRATCH}/data" encode "${FIXTURES}/first-start.json" "${SCRATCH}/again.bin")
file(READ "${save}" original)
file(READ "${SCRATCH}/again.bin" again)
if(NOT original STREQUAL again)
  message(FATAL_ERROR "encode of the decoded first save gives another file")
endif()

# Bad use and unreadable input say so and fail.
run_tool(2)
run_tool(2 frobnicate)
run_tool(2 --data-dir)
run_tool(2 decode a b)
file(WRITE "${SCRATCH}/damaged.bin" "not a save")
run_tool(1 decode "${SCRATCH}/damaged.bin")
run_tool(1 decode "${SCRATCH}/does-not-exist.bin")
run_tool(1 encode "${SCRATCH}/damaged.bin" "${SCRATCH}/out.bin")
