# Copies the data set another build folder has made (FROM, its "gamedata")
# into TO, in place of running the generator again: the same sources give the
# same bytes whichever compiler built the generator.  Refused, with the source
# that is newer, when FROM's data set is older than a source of the list
# (SOURCES, one path a line), so a stale data set is never copied.
foreach(var FROM TO SOURCES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CopyDataSet.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS "${FROM}/data.kca" OR NOT IS_DIRECTORY "${FROM}/assets" OR NOT EXISTS "${FROM}/icon.ico")
  message(FATAL_ERROR "${FROM} holds no data set (assets, data.kca and icon.ico): build nimbara_data there first")
endif()
file(STRINGS "${SOURCES}" sources)
foreach(source IN LISTS sources)
  if("${source}" IS_NEWER_THAN "${FROM}/data.kca")
    message(FATAL_ERROR "The data set in ${FROM} is older than ${source}: build nimbara_data there first")
  endif()
endforeach()
file(REMOVE_RECURSE "${TO}/assets" "${TO}/data.kca")
file(MAKE_DIRECTORY "${TO}")
file(COPY "${FROM}/assets" "${FROM}/icon.ico" DESTINATION "${TO}")
# The archive last: its time says the whole set is there.
file(COPY_FILE "${FROM}/data.kca" "${TO}/data.kca")
file(TOUCH "${TO}/data.kca")
