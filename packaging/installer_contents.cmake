# Writes the installer's fragment for every file of a staged install tree, so
# that what `cmake --install` carries is what the installer carries.
#   cmake -DSTAGE=folder -DOUTPUT=file.wxs [-DEXCLUDE=a;b] -P installer_contents.cmake
# Identifiers come from the relative path (f_bin_Varnick.exe, d_bin), so the
# main source can name them. EXCLUDE lists files the main source declares itself.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
if(NOT files)
    message(FATAL_ERROR "nothing staged in ${STAGE}")
endif()

function(identifier prefix path out)
    string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${path}")
    set(${out} ${prefix}_${id} PARENT_SCOPE)
endfunction()

# Folders first, each once, parents before children.
set(folders "")
foreach(file IN LISTS files)
    get_filename_component(folder ${file} DIRECTORY)
    while(folder AND NOT folder IN_LIST folders)
        list(APPEND folders ${folder})
        get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
endforeach()
list(SORT folders)

set(body "")
foreach(folder IN LISTS folders)
    get_filename_component(parent ${folder} DIRECTORY)
    get_filename_component(name ${folder} NAME)
    identifier(d "${folder}" id)
    if(parent)
        identifier(d "${parent}" parent_id)
    else()
        set(parent_id INSTALLDIR)
    endif()
    string(APPEND body "    <DirectoryRef Id=\"${parent_id}\"><Directory Id=\"${id}\" Name=\"${name}\"/></DirectoryRef>\n")
endforeach()

set(refs "")
foreach(file IN LISTS files)
    if(file IN_LIST EXCLUDE)
        continue()
    endif()
    get_filename_component(folder ${file} DIRECTORY)
    get_filename_component(name ${file} NAME)
    if(folder)
        identifier(d "${folder}" folder_id)
    else()
        set(folder_id INSTALLDIR)
    endif()
    identifier(f "${file}" file_id)
    identifier(c "${file}" component_id)
    string(APPEND body "    <DirectoryRef Id=\"${folder_id}\"><Component Id=\"${component_id}\" Guid=\"*\" Win64=\"$(var.Win64)\">"
        "<File Id=\"${file_id}\" Name=\"${name}\" Source=\"${file}\" KeyPath=\"yes\"/></Component></DirectoryRef>\n")
    string(APPEND refs "      <ComponentRef Id=\"${component_id}\"/>\n")
endforeach()

file(WRITE ${OUTPUT} "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Made by installer_contents.cmake from the staged install tree. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Fragment>
${body}    <ComponentGroup Id=\"Contents\">
${refs}    </ComponentGroup>
  </Fragment>
</Wix>
")
