# The misuses of windowref_misuse.cpp, each with a regular expression its
# compiler error matches (clang's and GCC's words). The file marks the line of
# each with "// case: <name>"; the right types (QM_CASE_right_types) must
# build.
set(windowref_misuses
  "wrong_input=no matching (member )?function for call to [^ ]*openModal"
  "missing_input=no matching (member )?function for call to [^ ]*openModal"
  "result_taken_as_another_type=conversion from .*optional<.*Picked.*optional<.*Other"
  "result_asked_as_another_type=no matching (member )?function for call to [^ ]*openModal"
  "headless_wrong_input=no matching function for call to [^ ]*openModal"
  "headless_result_taken_as_another_type=conversion from .*optional<.*Picked.*optional<.*Other"
  "window_hands_back_another_type=the window does not hand back the result type of its reference"
  "window_takes_another_input=the window does not take the input type of its reference")
