# QZ_UNITY_LIBS=N compiles the libraries' sources N at a time as one unit
# (0: each alone). Most of a library source's compile time is spent reading
# the standard library and our own headers; a unit of eight reads them once.
# The test programs have their own setting (QZ_UNITY_TESTS). Sources whose
# file-local names meet another source's stay alone (the list below).
if(NOT QZ_UNITY_LIBS)
  return()
endif()
# Sources that compile alone: their file-local names meet a neighbour's in
# one unit (a redefinition, an ambiguous call, or an overload that would
# quietly take another source's call: scripts/unity-overloads finds those),
# or gcc would warn that a class of theirs holds a type of their unnamed
# namespace once they are included into a unit.
set(QZ_UNITY_ALONE
  src/cadlib/acis/ci_acis.cpp
  src/cadlib/base/ci_boxes.cpp
  src/cadlib/base/ci_circles.cpp
  src/cadlib/base/ci_curve_split.cpp
  src/cadlib/draw/ci_draw.cpp
  src/cadlib/draw/ci_draw_curves.cpp
  src/cadlib/draw/ci_draw_fills.cpp
  src/cadlib/draw/ci_draw_inserts.cpp
  src/cadlib/draw/ci_draw_snaps.cpp
  src/cadlib/draw/ci_draw_texts.cpp
  src/cadlib/draw/ci_snap.cpp
  src/cadlib/dwf/ci_w3d.cpp
  src/cadlib/dwg/ci_dwg_area_entities.cpp
  src/cadlib/dwg/ci_dwg_entities.cpp
  src/cadlib/dwg/ci_dwg_header.cpp
  src/cadlib/dwg/ci_dwg_objects.cpp
  src/cadlib/dwg/ci_dwg_reader.cpp
  src/cadlib/dwg/ci_dwg_sections.cpp
  src/cadlib/dwg/ci_dwg_tables.cpp
  src/cadlib/dxf/ci_dxf_annotations.cpp
  src/cadlib/dxf/ci_dxf_curves.cpp
  src/cadlib/dxf/ci_dxf_embedded.cpp
  src/cadlib/dxf/ci_dxf_groups.cpp
  src/cadlib/dxf/ci_dxf_hatches.cpp
  src/cadlib/dxf/ci_dxf_inserts.cpp
  src/cadlib/dxf/ci_dxf_objects.cpp
  src/cadlib/dxf/ci_dxf_reader.cpp
  src/cadlib/dxf/ci_dxf_tables.cpp
  src/cadlib/fonts/ci_shx.cpp
  src/cadlib/fonts/ci_shx_paths.cpp
  src/cadlib/fonts/ci_ttf_table.cpp
  src/cadlib/model/ci_acad_tables.cpp
  src/cadlib/model/ci_inserts.cpp
  src/cadlib/model/ci_shape_outline.cpp
  src/cadlib/model/ci_table_styles.cpp
  src/cadlib/model/ci_texts_xml.cpp
  src/cadlib/model/ci_xml_sections.cpp
  src/cadlib/xml/ci_xml_data.cpp
  src/cadlib/xml/ci_xml_values.cpp
  src/cam/cut/cut_contour.cpp
  src/cam/cut/cut_path_writer.cpp
  src/cam/cut/cut_post_dlg.cpp
  src/cam/mill/contour_leads.cpp
  src/cam/mill/contour_offset_commands.cpp
  src/cam/mill/mill_contour.cpp
  src/cam/mill/mill_contour_path.cpp
  src/cam/mill/mill_holes.cpp
  src/cam/mill/mill_mouse.cpp
  src/cam/mill/mill_oikomi.cpp
  src/cam/mill/mill_path_writer.cpp
  src/cam/mill/mill_pocket.cpp
  src/cam/mill/mill_post_dlg.cpp
  src/cam/mill/mill_zlevel_path.cpp
  src/cam/mill/open_chain_offset.cpp
  src/cam/mill/proc_info_dlg.cpp
  src/cam/tool_path.cpp
  src/commands/dimension/dim_edit_dialog.cpp
  src/commands/dimension/measure_commands.cpp
  src/commands/draw/circle_tangent_commands.cpp
  src/commands/draw/ellipse_commands.cpp
  src/commands/draw/image_commands.cpp
  src/commands/draw/line_angle_commands.cpp
  src/commands/draw/line_commands.cpp
  src/commands/draw/mark_commands.cpp
  src/commands/draw/move_annotation_command.cpp
  src/commands/draw/note_commands.cpp
  src/commands/draw/point_commands.cpp
  src/commands/draw/symbol_commands.cpp
  src/commands/edit/break_command.cpp
  src/commands/edit/chamfer_commands.cpp
  src/commands/edit/copy_commands.cpp
  src/commands/edit/copy_contour_command.cpp
  src/commands/edit/corner_command.cpp
  src/commands/edit/delete_commands.cpp
  src/commands/edit/frame_capture_commands.cpp
  src/commands/edit/select_commands.cpp
  src/commands/edit/select_contour_trap.cpp
  src/commands/edit/select_group_commands.cpp
  src/commands/edit/select_steps.cpp
  src/commands/edit/stretch_command.cpp
  src/commands/edit/temporary_commands.cpp
  src/commands/edit/transform_commands.cpp
  src/commands/edit/transform_scheme.cpp
  src/commands/edit/trapped_first.cpp
  src/commands/edit/trim_command.cpp
  src/commands/edit/trim_to_point.cpp
  src/commands/tools/projection.cpp
  src/files/cad_import.cpp
  src/files/cadpanel/cad_panel.cpp
  src/files/cadpanel/panel_jww_import.cpp
  src/files/cadpanel/panel_sxf_reader.cpp
  src/files/title_frame_file.cpp
  src/kernel/curve/bulge_segment.cpp
  src/kernel/curve/curve_query.cpp
  src/kernel/curve/kernel_curve.cpp
  src/kernel/curve/line_arc_intersect.cpp
  src/kernel/loop/boundary_healing.cpp
  src/kernel/loop/boundary_hits.cpp
  src/kernel/loop/edge_marks.cpp
  src/kernel/loop/island_runs.cpp
  src/kernel/loop/junction_rerouting.cpp
  src/kernel/loop/loop_clipping.cpp
  src/kernel/loop/loop_crossing.cpp
  src/kernel/loop/loop_edits.cpp
  src/kernel/loop/loop_faces.cpp
  src/kernel/loop/loop_measures.cpp
  src/kernel/loop/loop_offset.cpp
  src/kernel/loop/loop_pieces.cpp
  src/kernel/loop/loop_records.cpp
  src/kernel/loop/loop_restart.cpp
  src/kernel/loop/loop_walking.cpp
  src/kernel/loop/loose_curves.cpp
  src/kernel/loop/offset_transitions.cpp
  src/kernel/loop/offset_trim.cpp
  src/kernel/loop/profile_booleans.cpp
  src/kernel/loop/profile_nesting.cpp
  src/kernel/loop/profile_offset.cpp
  src/kernel/loop/raw_loop_joins.cpp
  src/kernel/loop/simple_shapes.cpp
  src/kernel/pocket/pocket_profiles.cpp
  src/kernel/pocket/ring_starts.cpp
  src/kernel/pocket/zigzag_pocket.cpp
  src/platform/dialog_backend.cpp
  src/platform/picture_library.cpp
  src/platform/qt/widgetset.cpp
  src/render/print_renderer.cpp
  src/render/screen_text.cpp
  src/script/host/host_element_functions.cpp
  src/script/host/host_math_functions.cpp
  src/shell/dialogs/small_dialogs.cpp
  src/shell/dialogs/trace_dialog.cpp
  src/shell/dialogs/ttext_dialog.cpp
  src/shell/dialogs/vector_font_dialog.cpp
  src/shell/files/file_commands.cpp
  src/shell/window/command_input.cpp
  src/shell/window/editor_tab.cpp
  src/shell/window/shell_tab.cpp
  src/shell/window/view_commands.cpp
)
foreach(target qz_platform qz_platform_qt qz_kernel qz_cadlib qz_script_engine
               qz_appstate qz_document qz_files qz_render qz_commands qz)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QZ_UNITY_LIBS})
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    foreach(_src ${_sources})
      get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${_dir})
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
      if(_rel IN_LIST QZ_UNITY_ALONE)
        set_source_files_properties(${_abs} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endforeach()
