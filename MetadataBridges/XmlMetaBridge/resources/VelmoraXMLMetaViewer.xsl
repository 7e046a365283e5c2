<?xml version="1.0" encoding="UTF-8"?>
<!-- The viewer of XML metadata side-cars: a browser that opens a side-car
     shows, per catalog entry, each record's field names and display values
     (the display text where the writer left one, else the stored value).
     Every element and attribute of a pack lies in the package namespace,
     so names are matched by their local part. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html>
      <head><title>Catalog metadata</title></head>
      <body>
        <xsl:apply-templates select="//*[@*[local-name()='key']='CMet']/*"/>
      </body>
    </html>
  </xsl:template>
  <xsl:template match="*">
    <h2>Catalog entry <xsl:value-of select="position()"/></h2>
    <xsl:for-each select="*[@*[local-name()='key']='CRec']/*">
      <h3>Record <xsl:value-of select="@*[local-name()='key']"/></h3>
      <table border="1">
        <tr><th>Field</th><th>Value</th></tr>
        <xsl:for-each select="*[@*[local-name()='key']='Flds']/*">
          <tr>
            <td><xsl:value-of select="*[@*[local-name()='key']='FNam']"/></td>
            <td>
              <xsl:choose>
                <xsl:when test="*[@*[local-name()='key']='DVal']"><xsl:value-of select="*[@*[local-name()='key']='DVal']"/></xsl:when>
                <xsl:otherwise><xsl:value-of select="*[@*[local-name()='key']='FVal']"/></xsl:otherwise>
              </xsl:choose>
            </td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
