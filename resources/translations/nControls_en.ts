<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>BoundedTextEdit</name>
    <message>
        <source>此处最多可输入%1个字、%2行，超出的部分未保留。</source>
        <translation>This box holds at most %1 characters in %2 line(s); the rest was not kept.</translation>
    </message>
</context>
<context>
    <name>ExportFileChoice</name>
    <message>
        <source>%1 已存在，是否替换？</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>File Exists</translation>
    </message>
    <message>
        <source>以下 %1 个文件已存在，是否替换？</source>
        <translation>These %1 files already exist. Replace them?</translation>
    </message>
</context>
<context>
    <name>NDialog</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>通维乐医疗设备管理系统</source>
        <translation>Equipment Management System</translation>
    </message>
</context>
<context>
    <name>NLoadingDialog</name>
    <message>
        <source>[ %1 / %2 ]%3</source>
        <translation>[ %1 / %2 ]%3</translation>
    </message>
    <message>
        <source>[ %1 / %2 ]开始复制文件：%3</source>
        <translation>[ %1 / %2 ]Start copying file: %3</translation>
    </message>
</context>
<context>
    <name>NMessageBox</name>
    <message>
        <source>通维乐医疗设备管理系统</source>
        <translation>Tonvela Equipment Management System</translation>
    </message>
    <message>
        <source>系统版本号：</source>
        <translation>System Ver:</translation>
    </message>
    <message>
        <source>OAE版本号：</source>
        <translation>OAE Ver:</translation>
    </message>
    <message>
        <source>销售咨询电话：</source>
        <translation>Sales Tel:</translation>
    </message>
    <message>
        <source>售后服务电话：</source>
        <translation>After-sales:</translation>
    </message>
    <message>
        <source>公司网站：</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>公司地址：</source>
        <translation>Addr:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>导出目录：</source>
        <translation>Export Directory:</translation>
    </message>
    <message>
        <source>更改</source>
        <translation>Alter</translation>
    </message>
    <message>
        <source>导出类型：</source>
        <translation>Export Type:</translation>
    </message>
    <message>
        <source>系统时间：</source>
        <translation>System Time:</translation>
    </message>
    <message>
        <source>机器时间：</source>
        <translation>Machine Time:</translation>
    </message>
    <message>
        <source>修改为：</source>
        <translation>Modification Time:</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>该受试者数据未保存，直接返回将导致测试数据将丢失。</source>
        <translation>The data of this subject is not saved, and the test data will be lost if returned directly.</translation>
    </message>
    <message>
        <source>仅离开</source>
        <translation>Get away</translation>
    </message>
    <message>
        <source>保存后离开</source>
        <translation>Save and leave</translation>
    </message>
    <message>
        <source>前往</source>
        <translation>Visiting</translation>
    </message>
    <message>
        <source>示例省示例市示例路 0 号（示例地址）</source>
        <translation>No. 0 Example Road, Example City (an example address)</translation>
    </message>
    <message>
        <source>听力计模块版本号：</source>
        <translation>Audiometer Ver:</translation>
    </message>
    <message>
        <source>OAE模块版本号：</source>
        <translation>OAE Ver:</translation>
    </message>
    <message>
        <source>选择导出目录</source>
        <translation>Select Export Directory</translation>
    </message>
</context>
<context>
    <name>StoredTextInBox</name>
    <message>
        <source>此处最多显示%1个字、%2行，只显示了开头部分。不改动此处，保存时原文完整保留；改动后只保存此处显示的文字。</source>
        <translation>This box shows at most %1 characters in %2 line(s): only the beginning is shown. Left unchanged, the whole text is kept when saved; once changed, only the text shown here is saved.</translation>
    </message>
</context>
</TS>
