<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NReportStatisticsPage</name>
    <message>
        <source>报告类型：</source>
        <translation>Report type:</translation>
    </message>
    <message>
        <source>所有报告类型</source>
        <translation>All Report Type</translation>
    </message>
    <message>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <source>所有设备</source>
        <translation>All Device</translation>
    </message>
    <message>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <source>全部医师</source>
        <translation>All Physician</translation>
    </message>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>统计时间段：</source>
        <translation>Statistical Time Period:</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>本周</source>
        <translation>This Week</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>This Month</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Customize</translation>
    </message>
    <message>
        <source>统计结果</source>
        <translation>Statistical Result</translation>
    </message>
    <message>
        <source>批量上传</source>
        <translation>Batch Upload</translation>
    </message>
    <message>
        <source>批量导出</source>
        <translation>Batch Export</translation>
    </message>
    <message>
        <source>批量打印</source>
        <translation>Bulk Print</translation>
    </message>
    <message>
        <source>结果显示列（可拖动排序）</source>
        <translation>Column(Dragable sort)</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test Time</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>受试者ID</source>
        <translation>Subject ID</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>年龄</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>测试设备</source>
        <translation>Test Device</translation>
    </message>
    <message>
        <source>测试医师</source>
        <translation>Testing Physician</translation>
    </message>
    <message>
        <source>测试描述</source>
        <translation>Test description</translation>
    </message>
    <message>
        <source>诊断结果</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>女</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>纯音听力报告</source>
        <translation>PT Test Report</translation>
    </message>
    <message>
        <source>耳声发射报告</source>
        <translation>OAE Test Report</translation>
    </message>
    <message>
        <source>正在统计测试数据，请稍候……</source>
        <translation>Counting the test data, please wait...</translation>
    </message>
    <message>
        <source>选择导出目录</source>
        <translation>Select Export Directory</translation>
    </message>
    <message>
        <source>导出选项</source>
        <translation>Export Option</translation>
    </message>
    <message>
        <source>保存统计表</source>
        <translation>Save the statistical table</translation>
    </message>
    <message>
        <source>Excel工作簿 (*.xls)</source>
        <translation>Excel book(*.xls)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>统计时间段的结束时间早于开始时间，请重新选择。</source>
        <translation>The end of the period is before its start. Please choose the period again.</translation>
    </message>
    <message>
        <source>……共 %1 项</source>
        <translation>... %1 in all</translation>
    </message>
    <message>
        <source>以下测试在统计后已被删除，已跳过：</source>
        <translation>These tests were deleted after the query and were skipped:</translation>
    </message>
    <message>
        <source>以下测试未能读取，已跳过：</source>
        <translation>These tests could not be read and were skipped:</translation>
    </message>
    <message>
        <source>以下测试为手动录入，没有测试设备，不上传：</source>
        <translation>These tests were entered by hand and have no test device; they are not uploaded:</translation>
    </message>
    <message>
        <source>没有显示任何数据列，统计表未保存。</source>
        <translation>No data column is shown: the table was not saved.</translation>
    </message>
    <message>
        <source>选中了 %1 行，超过了 .xls 表格最多 %2 行的上限，统计表未保存。请分几次选中并保存。</source>
        <translation>%1 rows are ticked, more than the %2 rows an .xls sheet holds: the table was not saved. Please tick and save fewer rows at a time.</translation>
    </message>
    <message>
        <source>统计表未能写入：%1
%2</source>
        <translation>The table could not be written: %1
%2</translation>
    </message>
    <message>
        <source>%1 个单元格的文字超过 %2 个字符，超出部分未保存。</source>
        <translation>%1 cells held more than %2 characters: the rest of their text was not saved.</translation>
    </message>
    <message>
        <source>%1 个单元格中的控制字符未保存。</source>
        <translation>Control characters in %1 cells were not saved.</translation>
    </message>
</context>
</TS>
