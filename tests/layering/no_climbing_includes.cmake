# A quoted include is looked up beside the including file first, so "../windows/Form1.h" would
# step around the include roots that keep the layers apart. Lists every such include in SRC.
file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.h)
set(found "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  foreach(l ${lines})
    list(APPEND found "${f}: ${l}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "Includes that climb out of their folder:\n${text}")
endif()
