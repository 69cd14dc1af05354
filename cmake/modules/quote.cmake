# quote.cmake -- text written into CMake code as one argument, whatever it holds
# A bracket argument takes everything up to its closing bracket as it is; its run of "=" is made
# one no closing bracket in the text has, so no path or message can end it early.
function(kiro_bracket out_var text)
  set(equals "=")
  string(FIND "${text}" "]${equals}]" at)
  while(NOT at EQUAL -1)
    string(APPEND equals "=")
    string(FIND "${text}" "]${equals}]" at)
  endwhile()
  set(${out_var} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()
