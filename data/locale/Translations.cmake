# Extracts the "Mosaicor" message catalog template from the sources and brings
# the translations in line with it. Run as a script:
#   cmake -DSOURCE_DIR=<repo> -DMODE=update -P Translations.cmake
#     rewrites data/locale/Mosaicor.pot and merges it into every
#     data/locale/<lang>/Mosaicor.po (new texts arrive untranslated, changed
#     ones fuzzy: both need a translator before the catalog is complete);
#   cmake -DSOURCE_DIR=<repo> -DMODE=check -DWORK_DIR=<dir> -P Translations.cmake
#     extracts into WORK_DIR and fails when a translation lacks a text of the
#     sources or holds it untranslated or fuzzy.
# The sources are listed when the script runs, so new files are never missed.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR MODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Translations.cmake needs -D${var}=...")
  endif()
endforeach()

find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)
find_program(MSGCMP msgcmp REQUIRED)

set(locale_dir ${SOURCE_DIR}/data/locale)
if(MODE STREQUAL "update")
  set(pot ${locale_dir}/Mosaicor.pot)
elseif(MODE STREQUAL "check")
  if(NOT DEFINED WORK_DIR)
    message(FATAL_ERROR "MODE=check needs -DWORK_DIR=...")
  endif()
  file(MAKE_DIRECTORY ${WORK_DIR})
  set(pot ${WORK_DIR}/Mosaicor.pot)
else()
  message(FATAL_ERROR "MODE must be update or check, not '${MODE}'")
endif()

# Relative, sorted paths keep the template's source references stable.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
execute_process(
  COMMAND ${XGETTEXT} --keyword=_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2
          -C --from-code=UTF-8 --add-comments=TRANSLATORS:
          --package-name=Mosaicor "--copyright-holder=Mosaicor developers"
          --output=${pot} ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  COMMAND_ERROR_IS_FATAL ANY)

file(GLOB po_files ${locale_dir}/*/Mosaicor.po)
set(incomplete)
foreach(po ${po_files})
  if(MODE STREQUAL "update")
    execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none ${po} ${pot}
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    execute_process(COMMAND ${MSGCMP} ${po} ${pot} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND incomplete ${po})
    endif()
  endif()
endforeach()

if(incomplete)
  message(FATAL_ERROR "Texts of the sources are missing, untranslated or fuzzy in: ${incomplete}\n"
                      "Run `cmake --build <build> --target update-translations` and translate them.")
endif()
