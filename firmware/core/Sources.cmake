# The portable core's sources and its version definitions, shared by the host build (the library
# tickerlum_firmware_core, its tests and fuzz targets) and the firmware's cross build.
set(TICKERLUM_FIRMWARE_CORE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TICKERLUM_FIRMWARE_CORE_SOURCES)
foreach(file IN ITEMS
        ByteRing.h
        Device.cpp Device.h
        FigureText.cpp FigureText.h
        Flash.h
        Font.cpp Font.h
        FrameReader.cpp FrameReader.h
        FrameWriter.cpp FrameWriter.h
        Panel.h
        Protocol.h
        Screen.cpp Screen.h
        ScreenLayout.h
        SerialOut.h
        Version.h)
    list(APPEND TICKERLUM_FIRMWARE_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()

# tickerlum_firmware_version(<out-var> <major.minor.patch>): the compile definitions that give
# the firmware its version.
function(tickerlum_firmware_version out version)
    string(REPLACE "." ";" parts "${version}")
    list(GET parts 0 major)
    list(GET parts 1 minor)
    list(GET parts 2 patch)
    set(${out} TICKERLUM_FIRMWARE_VERSION_MAJOR=${major} TICKERLUM_FIRMWARE_VERSION_MINOR=${minor}
        TICKERLUM_FIRMWARE_VERSION_PATCH=${patch} PARENT_SCOPE)
endfunction()
