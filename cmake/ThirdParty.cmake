# The static zlib, libspng, libtiff, pugixml, stb_image and libdeflate that scripts/third-party.sh builds
# from Debian's sources (for the browser build and the instrumented fuzzers), as imported targets:
#
#   include(${SALON_ROOT}/cmake/ThirdParty.cmake)
#   salon_import_third_party(wasm)    # from SALON_THIRD_PARTY_PREFIX: the script's DIR/wasm (include/, lib/)
#   target_link_libraries(app PRIVATE third_party::spng third_party::stb third_party::tiff
#                                     third_party::pugixml third_party::deflate)
#
# Each target carries the prefix's headers, so they come before any the compiler finds elsewhere.

# Target name, archive, the libraries it needs after it (comma-separated).
set(SALON_THIRD_PARTY_LIBRARIES
    "zlib|libz.a|m"
    "spng|libspng.a|third_party::zlib,m"
    "tiff|libtiff.a|third_party::zlib,m"
    "pugixml|libpugixml.a|"
    "stb|libstb.a|m"
    "deflate|libdeflate.a|")

function(salon_import_third_party flavour)
    set(SALON_THIRD_PARTY_PREFIX "" CACHE PATH "The libraries scripts/third-party.sh ${flavour} DIR built (DIR/${flavour})")
    if(NOT SALON_THIRD_PARTY_PREFIX)
        message(FATAL_ERROR "SALON_THIRD_PARTY_PREFIX must name the libraries built by "
                            "scripts/third-party.sh ${flavour} DIR (that is DIR/${flavour})")
    endif()
    set(prefix "${SALON_THIRD_PARTY_PREFIX}")
    foreach(entry IN LISTS SALON_THIRD_PARTY_LIBRARIES)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 name)
        list(GET fields 1 archive)
        list(GET fields 2 needs)
        string(REPLACE "," ";" needs "${needs}")
        if(TARGET third_party::${name})
            continue()
        endif()
        if(NOT EXISTS "${prefix}/lib/${archive}")
            message(FATAL_ERROR "${prefix}/lib/${archive} is missing: build the libraries first with "
                                "scripts/third-party.sh ${flavour} DIR (the prefix is DIR/${flavour})")
        endif()
        add_library(third_party::${name} STATIC IMPORTED GLOBAL)
        set_target_properties(third_party::${name} PROPERTIES
            IMPORTED_LOCATION "${prefix}/lib/${archive}"
            INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
        if(needs)
            set_target_properties(third_party::${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${needs}")
        endif()
    endforeach()
endfunction()
