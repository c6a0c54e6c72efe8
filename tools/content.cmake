# Shipped content generated at build time into the program's Data folder (build/bin/Data).
# Included by qorvex_tools() after the tool programs are defined.

# A file that one tool program writes in full: `Tool <Output> [further arguments]` into the
# program folder, its folder made first, built by the target Target.
function(qorvex_generated_file Target Tool Output Comment)
  get_filename_component(Folder ${Output} DIRECTORY)
  add_custom_command(
    OUTPUT ${Output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${Folder}
    COMMAND ${Tool} ${Output} ${ARGN}
    DEPENDS ${Tool}
    COMMENT "${Comment}"
    VERBATIM)
  add_custom_target(${Target} ALL DEPENDS ${Output})
endfunction()

# The global script package: every script unit below data/GlobalScripts and the declaring
# units generated from the binding units' routine tables (make_binding_units), packed into
# "GlobalScripts.qSc" in the shaders folder, where the viewer looks for it. A unit in both
# fails the build.
file(GLOB_RECURSE QORVEX_GLOBAL_SCRIPT_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/data/GlobalScripts/*.qs)
set(QORVEX_GENERATED_SCRIPTS ${CMAKE_BINARY_DIR}/GeneratedScripts)
set(QORVEX_GENERATED_SCRIPTS_STAMP ${QORVEX_GENERATED_SCRIPTS}/units.stamp)
add_custom_command(
  OUTPUT ${QORVEX_GENERATED_SCRIPTS_STAMP}
  COMMAND make_binding_units ${QORVEX_GENERATED_SCRIPTS}/Units
  COMMAND ${CMAKE_COMMAND} -E touch ${QORVEX_GENERATED_SCRIPTS_STAMP}
  DEPENDS make_binding_units
  COMMENT "Writing the declaring units of the script bindings"
  VERBATIM)
set(QORVEX_GLOBAL_SCRIPTS_PACKAGE ${QORVEX_BIN_DIR}/Data/Shaders/GlobalScripts.qSc)
add_custom_command(
  OUTPUT ${QORVEX_GLOBAL_SCRIPTS_PACKAGE}
  COMMAND pack_global_scripts ${PROJECT_SOURCE_DIR}/data/GlobalScripts ${QORVEX_GLOBAL_SCRIPTS_PACKAGE}
          ${QORVEX_GENERATED_SCRIPTS}
  DEPENDS pack_global_scripts ${QORVEX_GLOBAL_SCRIPT_SOURCES} ${QORVEX_GENERATED_SCRIPTS_STAMP}
  COMMENT "Packing the global scripts"
  VERBATIM)
add_custom_target(content_global_scripts ALL DEPENDS ${QORVEX_GLOBAL_SCRIPTS_PACKAGE})

# The shader package: every "<Name>.vert" and "<Name>.frag" pair below data/Shaders packed into
# "Shaders.qSh" beside the global scripts.
file(GLOB QORVEX_SHADER_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/data/Shaders/*.vert ${PROJECT_SOURCE_DIR}/data/Shaders/*.frag)
set(QORVEX_SHADER_PACKAGE ${QORVEX_BIN_DIR}/Data/Shaders/Shaders.qSh)
add_custom_command(
  OUTPUT ${QORVEX_SHADER_PACKAGE}
  COMMAND pack_shaders ${PROJECT_SOURCE_DIR}/data/Shaders ${QORVEX_SHADER_PACKAGE}
  DEPENDS pack_shaders ${QORVEX_SHADER_SOURCES}
  COMMENT "Packing the shaders"
  VERBATIM)
add_custom_target(content_shaders ALL DEPENDS ${QORVEX_SHADER_PACKAGE})

# The demo gallery: generated pictures stored through the gallery writer, in the program's
# Galleries folder, where the viewer lists galleries in application-folder mode.
qorvex_generated_file(content_demo_gallery make_demo_gallery
                      ${QORVEX_BIN_DIR}/Galleries/DemoGallery.qtp
                      "Generating the demo gallery")

# The intro's gallery: the demo gallery a second time as "Galleries/test.qtp", the gallery the
# viewer hangs in the intro map, under its own entry name so lists never show two galleries of
# one name.
qorvex_generated_file(content_intro_gallery make_demo_gallery
                      ${QORVEX_BIN_DIR}/Galleries/test.qtp
                      "Generating the intro gallery" "Intro Gallery")

# The default player model "Monkey": three MD3 parts, a skin and an animation list written by
# the model writer, in the program's models folder.
qorvex_generated_file(content_demo_model make_demo_model
                      ${QORVEX_BIN_DIR}/Data/Models/Monkey.qMd
                      "Generating the demo player model")

# The playlist packages with their synthesized sounds, in the program's sounds folder.
set(QORVEX_PLAYLIST_PACKAGES
    ${QORVEX_BIN_DIR}/Data/Sounds/MenuSounds.qPl
    ${QORVEX_BIN_DIR}/Data/Sounds/PlayerSounds.qPl
    ${QORVEX_BIN_DIR}/Data/Sounds/AmbientSounds.qPl)
add_custom_command(
  OUTPUT ${QORVEX_PLAYLIST_PACKAGES}
  COMMAND make_sounds ${QORVEX_BIN_DIR}/Data/Sounds
  DEPENDS make_sounds
  COMMENT "Generating the playlist packages and their sounds"
  VERBATIM)
add_custom_target(content_sounds ALL DEPENDS ${QORVEX_PLAYLIST_PACKAGES})

# The post-effect textures: the package "PostEffectTextures" with the grey noise "random" that
# the noise and night-vision filters read, in the program's textures folder, where the engine
# opens it with its global files.
qorvex_generated_file(content_post_effect_textures make_post_effect_textures
                      ${QORVEX_BIN_DIR}/Data/Textures/PostEffectTextures.qtp
                      "Generating the post-effect textures")

# The menu skin "GUIMenu.qtp": the skin textures, cursor, backgrounds, logos and placeholders,
# generated in code, in the program's textures folder, where the menu manager looks for it.
qorvex_generated_file(content_menu_skin make_menu_skin
                      ${QORVEX_BIN_DIR}/Data/Textures/GUIMenu.qtp
                      "Generating the menu skin")

# The demo map: its texture packages "DemoTextures.qtp" and "EditorTextures.qtp" in the program's
# textures folder, and the map twice in its maps folder: "DemoMap.qMp", and "XIntro.qMp", which
# the viewer plays at start. The map's level scripts are the units below data/Maps/DemoMap/Scripts;
# the intro's are those with the units below data/Maps/XIntro/Scripts added or put in their place.
set(QORVEX_DEMO_MAP_SCRIPTS ${PROJECT_SOURCE_DIR}/data/Maps/DemoMap/Scripts)
set(QORVEX_INTRO_MAP_SCRIPTS ${PROJECT_SOURCE_DIR}/data/Maps/XIntro/Scripts)
file(GLOB_RECURSE QORVEX_DEMO_MAP_SCRIPT_SOURCES CONFIGURE_DEPENDS ${QORVEX_DEMO_MAP_SCRIPTS}/*.qs
     ${QORVEX_INTRO_MAP_SCRIPTS}/*.qs)
set(QORVEX_DEMO_MAP_FILES
    ${QORVEX_BIN_DIR}/Data/Textures/DemoTextures.qtp
    ${QORVEX_BIN_DIR}/Data/Textures/EditorTextures.qtp
    ${QORVEX_BIN_DIR}/Data/Maps/DemoMap.qMp
    ${QORVEX_BIN_DIR}/Data/Maps/XIntro.qMp)
add_custom_command(
  OUTPUT ${QORVEX_DEMO_MAP_FILES}
  COMMAND make_demo_map ${QORVEX_DEMO_MAP_SCRIPTS} ${QORVEX_BIN_DIR} ${QORVEX_INTRO_MAP_SCRIPTS}
  DEPENDS make_demo_map ${QORVEX_DEMO_MAP_SCRIPT_SOURCES}
  COMMENT "Generating the demo map and its texture packages"
  VERBATIM)
add_custom_target(content_demo_map ALL DEPENDS ${QORVEX_DEMO_MAP_FILES})

# The bot profiles and the bots' chat lines, copied under the names the language texts give them
# into the program's bots and languages folders.
set(QORVEX_BOT_PROFILES ${QORVEX_BIN_DIR}/Data/Bots/Bots.ini)
set(QORVEX_BOT_CHAT ${QORVEX_BIN_DIR}/Data/Languages/BotChat_en.txt)
add_custom_command(
  OUTPUT ${QORVEX_BOT_PROFILES} ${QORVEX_BOT_CHAT}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/Bots/Bots.ini ${QORVEX_BOT_PROFILES}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/Languages/BotChat_en.txt ${QORVEX_BOT_CHAT}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/Bots/Bots.ini ${PROJECT_SOURCE_DIR}/data/Languages/BotChat_en.txt
  COMMENT "Copying the bot profiles and chat lines"
  VERBATIM)
add_custom_target(content_bots ALL DEPENDS ${QORVEX_BOT_PROFILES} ${QORVEX_BOT_CHAT})

# The web administration's static files: the style sheet and tab script below data/WebAdmin and
# the generated title picture, in "WebAdmin.qWa" where TWebAdminComponent opens it.
file(GLOB_RECURSE QORVEX_WEBADMIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/WebAdmin/*)
set(QORVEX_WEBADMIN_PACKAGE ${QORVEX_BIN_DIR}/Data/WebAdmin/WebAdmin.qWa)
add_custom_command(
  OUTPUT ${QORVEX_WEBADMIN_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QORVEX_BIN_DIR}/Data/WebAdmin
  COMMAND make_webadmin ${QORVEX_WEBADMIN_PACKAGE} ${PROJECT_SOURCE_DIR}/data/WebAdmin
  DEPENDS make_webadmin ${QORVEX_WEBADMIN_SOURCES}
  COMMENT "Packing the web administration files"
  VERBATIM)
add_custom_target(content_webadmin ALL DEPENDS ${QORVEX_WEBADMIN_PACKAGE})

# The English language file "English.lng": every language text with its built-in default, in the
# program's languages folder, where the options' language list finds it.
qorvex_generated_file(content_language_english make_language_file
                      ${QORVEX_BIN_DIR}/Data/Languages/English.lng
                      "Writing the English language file")
