# Draws the pictures into OUTPUT_DIR with GENERATOR and fails unless every one is byte for byte the
# PNG committed in ASSETS_DIR. Run by ctest: cmake -DGENERATOR=... -DASSETS_DIR=... -DOUTPUT_DIR=... -P
foreach (variable GENERATOR ASSETS_DIR OUTPUT_DIR)
    if (NOT DEFINED ${variable})
        message (FATAL_ERROR "${variable} is not set")
    endif ()
endforeach ()

set (pictures
    orbivex_banner.png
    orbivex_about_space.png
    orbivex_icon_256.png
    orbivex_icon_48.png
    orbivex_icon_32.png
    orbivex_icon_16.png)

file (REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process (COMMAND "${GENERATOR}" "${OUTPUT_DIR}" RESULT_VARIABLE result)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "orbivex-artwork failed (${result})")
endif ()

set (mismatches "")

foreach (picture IN LISTS pictures)
    set (drawn "${OUTPUT_DIR}/${picture}")
    set (committed "${ASSETS_DIR}/${picture}")

    if (NOT EXISTS "${drawn}" OR NOT EXISTS "${committed}")
        list (APPEND mismatches "${picture} (missing)")
        continue ()
    endif ()

    file (SHA256 "${drawn}" drawnHash)
    file (SHA256 "${committed}" committedHash)

    if (NOT drawnHash STREQUAL committedHash)
        file (SIZE "${drawn}" drawnSize)
        file (SIZE "${committed}" committedSize)
        list (APPEND mismatches "${picture} (drawn ${drawnSize} bytes, committed ${committedSize} bytes)")
    endif ()
endforeach ()

if (mismatches)
    list (JOIN mismatches "\n  " details)
    message (FATAL_ERROR "Pictures differ from assets/:\n  ${details}\n"
                        "Redraw them with the orbivex-artwork-update target and commit the result.")
endif ()

list (LENGTH pictures count)
message (STATUS "All ${count} pictures match assets/")
